#pragma once

// The application object: runs the main dialog modally and ends the
// program when it closes. The one instance is defined in Main.cpp.

#include "WinApp.h"

class CConverterApp : public CWinApp {
public:
    // Selects HTML Help: the help file is the executable's path with ".CHM".
    CConverterApp();

    const char* GetRuntimeClassName() const override { return "CConverterApp"; }
    // The Help command of windows that do not handle it themselves.
    const MessageMap* GetMessageMap() const override;

    // Shows the main dialog and returns false when it closes, so the program
    // ends without a message loop of its own.
    bool InitInstance() override;
};
