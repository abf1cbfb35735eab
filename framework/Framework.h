#pragma once

// The thin layer over Win32 that the windows of the program are built on:
// the application object, dialogs with message tables, control wrappers,
// and the platform services that tests can replace.

#include "MessageMap.h"
#include "Wnd.h"
#include "Dialog.h"
#include "ListCtrl.h"
#include "FileFind.h"
#include "PathChars.h"
#include "PlatformServices.h"
#include "WinApp.h"
