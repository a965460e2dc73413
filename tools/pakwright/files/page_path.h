#pragma once
// The page form.html that patch pages are made from (program/patch_page.h).

#include <string>

// Given, else form.html beside the pakwright executable, as an installed
// copy keeps it, else the web build's page of the source tree pakwright was
// built from. Refuses when there is none.
std::string PagePath(const std::string& given);
