/*
 * Joins fixed lines and the two maker addresses into one message.
 */
#include "window/about_text.h"

#include "window/about_addresses.h"

std::string AboutText() {
  // Starts as a std::string because + cannot join two character pointers.
  return std::string("The following executable patch was created by\r\n"
                     "Marrowind Pakwright program version 1.0.2\r\n"
                     "\r\n"
                     "Website: ") +
         kMakerWebsite + "\r\nForum: " + kMakerForum;
}
