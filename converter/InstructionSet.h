#pragma once

// The x86 instruction sets the converter's fast paths can use, in order:
// each adds to the one before. The processor's own are found at run time.
enum class InstructionSet : unsigned char {
    Sse2,  // every x86-64 processor, and what the 32-bit build requires
    Ssse3, // its byte shuffle compacts the bytes kept
    Avx2,  // 32-byte vectors find the markup bytes
    // AVX-512 with its byte instructions (F, BW, VBMI, VBMI2): 64-byte
    // vectors find the markup bytes as bit masks, screen the tags and
    // compact the bytes kept
    Avx512,
};
