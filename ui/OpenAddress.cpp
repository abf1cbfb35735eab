#include "OpenAddress.h"

#include "PlatformServices.h"

void OpenAddress(const char* address) {
    // Nothing useful can be said when no browser or mail program answers.
    GetPlatformServices().OpenAddress(address);
}
