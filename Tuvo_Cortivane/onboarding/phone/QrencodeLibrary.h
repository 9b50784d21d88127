#pragma once

// libqrencode is opened on the first QR code drawn, not linked: what is linked is loaded before the app's first
// window. Only IPhoneStoreCode.cpp includes this.

#include "support/LibraryFunctions.h"

#include <qrencode.h>

namespace quorvel::qrencode {

// Every libqrencode function the store code calls.
#define QUORVEL_QRENCODE_FUNCTIONS(X) X(QRcode_encodeData) X(QRcode_free)

struct Functions
{
    QUORVEL_QRENCODE_FUNCTIONS(QUORVEL_LIBRARY_MEMBER)
};

// Opened once, from any thread; whole() is nothing when libqrencode is missing or lacks a function.
const OpenedFunctions<Functions> &opened();

} // namespace quorvel::qrencode
