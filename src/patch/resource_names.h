/* The program's named resources, shared by the resource script, the
   program and pakwright, which rewrites the per-instance ones (the picture,
   the creation date and the identity) in place in every patch program it
   makes. The resource compiler reads this file as well: it takes the names
   as bare words, so they are macros here, and everything else stands behind
   RC_INVOKED. */
#ifndef FORM_PATCH_RESOURCE_NAMES_H
#define FORM_PATCH_RESOURCE_NAMES_H

#define FORM_ICON_RESOURCE MAINICON
/* A 318 x 224 bitmap of 24 bits per pixel: the background picture. */
#define FORM_PICTURE_RESOURCE FORM1_IMAGESHOW1_BRUSH_BMP
/* Raw data (RT_RCDATA), kDateResourceSize bytes: see date_resource.h. */
#define FORM_DATE_RESOURCE FORM_CREATION_DATE
/* Raw data (RT_RCDATA), kIdentityResourceSize bytes: see
   identity_resource.h. As built it holds FORM_NO_IDENTITY_TEXT, then zero
   bytes to its end. */
#define FORM_IDENTITY_RESOURCE FORM_FILE_IDENTITY
#define FORM_NO_IDENTITY_TEXT "form identity 1\nno identity\n"

#ifndef RC_INVOKED
#include <cstddef>

#define FORM_RESOURCE_TEXT_OF(word) #word
#define FORM_RESOURCE_TEXT(name) FORM_RESOURCE_TEXT_OF(name)

inline constexpr const char* kIconResourceName = FORM_RESOURCE_TEXT(FORM_ICON_RESOURCE);
inline constexpr const char* kPictureResourceName = FORM_RESOURCE_TEXT(FORM_PICTURE_RESOURCE);
inline constexpr const char* kDateResourceName = FORM_RESOURCE_TEXT(FORM_DATE_RESOURCE);
inline constexpr std::size_t kDateResourceSize = 32;
inline constexpr const char* kIdentityResourceName = FORM_RESOURCE_TEXT(FORM_IDENTITY_RESOURCE);
inline constexpr std::size_t kIdentityResourceSize = 160;

#undef FORM_RESOURCE_TEXT
#undef FORM_RESOURCE_TEXT_OF
#endif

#endif
