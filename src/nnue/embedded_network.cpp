// The default network, assembled into the program from the file the build
// names (KORVANE_NETWORK). Built without link-time optimisation: the bytes
// come from a top-level assembler statement.
#include "nnue/network.h"

#ifndef KORVANE_NETWORK_FILE
#error "the build names the network file to embed (KORVANE_NETWORK)"
#endif

asm(".section .rodata\n"
    ".balign 64\n"
    ".globl korvaneNetworkBegin\n"
    ".type korvaneNetworkBegin, @object\n"
    "korvaneNetworkBegin:\n"
    ".incbin \"" KORVANE_NETWORK_FILE
    "\"\n"
    ".globl korvaneNetworkEnd\n"
    ".type korvaneNetworkEnd, @object\n"
    "korvaneNetworkEnd:\n"
    ".previous\n");

extern "C" const uint8_t korvaneNetworkBegin[];
extern "C" const uint8_t korvaneNetworkEnd[];

const uint8_t* embeddedNetworkData() { return korvaneNetworkBegin; }
size_t embeddedNetworkSize() { return size_t(korvaneNetworkEnd - korvaneNetworkBegin); }
