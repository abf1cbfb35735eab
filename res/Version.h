#pragma once

// Product name, publisher and version, shared by the version resource, the
// about box and the code. Plain #defines because Morvane.rc includes it too;
// the resource compiler joins adjacent string literals like C++ does.
//
// The four version numbers come from the build: CMakeLists.txt defines them
// from its project(VERSION) (major.minor.patch) and MORVANE_BUILD_NUMBER.

#define MORVANE_PRODUCT_NAME "Morvane"
#define MORVANE_PUBLISHER "Quillstone Software"

#if !defined(MORVANE_VERSION_MAJOR) || !defined(MORVANE_VERSION_MINOR) ||                          \
    !defined(MORVANE_VERSION_PATCH) || !defined(MORVANE_VERSION_BUILD)
#error "The build defines MORVANE_VERSION_MAJOR, _MINOR, _PATCH and _BUILD."
#endif

#define MORVANE_STRINGIZE_(x) #x
#define MORVANE_STRINGIZE(x) MORVANE_STRINGIZE_(x)
#define MORVANE_MAJOR_TEXT MORVANE_STRINGIZE(MORVANE_VERSION_MAJOR)
#define MORVANE_MINOR_TEXT MORVANE_STRINGIZE(MORVANE_VERSION_MINOR)
#define MORVANE_PATCH_TEXT MORVANE_STRINGIZE(MORVANE_VERSION_PATCH)
#define MORVANE_BUILD_TEXT MORVANE_STRINGIZE(MORVANE_VERSION_BUILD)

// "1.0.0" and "1.0.0.1", for the version resource.
#define MORVANE_VERSION_TEXT MORVANE_MAJOR_TEXT "." MORVANE_MINOR_TEXT "." MORVANE_PATCH_TEXT
#define MORVANE_FILE_VERSION_TEXT MORVANE_VERSION_TEXT "." MORVANE_BUILD_TEXT

// The about box's first line: "Morvane Version 1.0 (Build 1)".
#define MORVANE_VERSION_LINE                                                                       \
    MORVANE_PRODUCT_NAME " Version " MORVANE_MAJOR_TEXT "." MORVANE_MINOR_TEXT                     \
                         " (Build " MORVANE_BUILD_TEXT ")"
