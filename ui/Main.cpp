// The program's one application object. The framework's WinMain runs its
// InitInstance.

#include "ConverterApp.h"

CConverterApp theApp;
