#pragma once

// The application object: runs the main dialog modally and ends the
// program when it closes. The one instance is defined in Main.cpp.

#include "WinApp.h"

// The icon of every message box the program shows.
constexpr UINT kMessageBoxIcon = MB_ICONEXCLAMATION;

class CConverterApp : public CWinApp {
public:
    // Selects HTML Help (the help file is the executable's path with
    // ".CHM") and says so in a message box when no help window opens.
    CConverterApp();

    const char* GetRuntimeClassName() const override { return "CConverterApp"; }

    // Shows the main dialog and returns false when it closes, so the program
    // ends without a message loop of its own.
    bool InitInstance() override;
};
