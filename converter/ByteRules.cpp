#include "ByteRules.h"

// The conversion rules one byte at a time: right for any byte in any state.
// Tags are decided by plain loops over the tables in the byte-rules mode,
// and through the packed rules otherwise; see EndTag.

using converter_detail::PackNameByte;
using converter_detail::PackTagByte;

// One byte through the full rules. A reference being collected sees the byte
// first; then script and style content is dropped, runs of spaces collapse,
// and the byte itself is dispatched.
void ByteRules::Step(unsigned char c) {
    if (m_inReference) {
        if (c == ';') {
            EndReference();
            return;
        }
        if (bytes::IsReferenceName(c) && m_referenceLength < kMaxReferenceName) {
            m_referenceWord = PackNameByte(m_referenceWord, m_referenceLength, c);
            m_referenceName[m_referenceLength++] = static_cast<char>(c);
            return;
        }
        // Not a reference after all: its bytes are text, and this byte is
        // processed as if no reference had started.
        AbandonReference();
    }

    if (m_skipping && !m_inTag && c != '<')
        return;

    // Every byte of a tag counts for a declaration and for its name, white
    // space included.
    if (m_inTag && c != '<' && c != '>') {
        if (m_declaration != Declaration::No)
            CollectDeclarationByte(c);
        if (m_blockTag == BlockTag::Undecided && m_tagRawLength < tags::kBlockTagBytes)
            m_tagRaw[m_tagRawLength++] = static_cast<char>(c);
    }

    if (m_afterSpace) {
        if (c == ' ')
            return;
        m_afterSpace = false;
    }

    if (bytes::In(c, bytes::kSeparators)) {
        // In preformatted text a separator is written, and a line end even
        // inside a tag; elsewhere it only keeps words apart.
        if (m_preformatted) {
            if (!m_inTag || bytes::In(c, bytes::kLineEnds))
                Put(static_cast<char>(c));
        } else if (!m_inTag) {
            LeaveSeparation();
        }
        return;
    }

    switch (c) {
    case ' ':
        if (!m_skipping && !m_inTag)
            Put(' ');
        if (!m_preformatted)
            m_afterSpace = true;
        return;
    case '&':
        if (!m_inTag)
            BeginReference();
        return;
    case ';':
        if (!m_skipping && !m_inTag)
            Put(';');
        return;
    case '<':
        StartTag();
        return;
    case '>':
        if (!m_inTag) {
            Put('>');
            return;
        }
        m_inTag = false;
        EndTag();
        return;
    default:
        if (m_inTag) {
            // The reference mode keeps the bytes as they are, and folds
            // them in its own loop.
            if (m_tagLength < tags::kPrefix)
                m_tagStart = m_options.byteRulesOnly
                                 ? m_tagStart | uint64_t{c} << (8 * m_tagLength++)
                                 : PackTagByte(m_tagStart, m_tagLength++, c);
            return;
        }
        if (!m_skipping)
            Put(static_cast<char>(c));
        return;
    }
}

// Keeps a raw byte of a tag that may declare the encoding; after four bytes
// it is known whether the tag can.
void ByteRules::CollectDeclarationByte(unsigned char c) {
    if (m_declarationLength < kMaxDeclaration)
        m_declarationBuffer[m_declarationLength++] = static_cast<char>(c);
    if (m_declaration == Declaration::Undecided && m_declarationLength == 4)
        m_declaration = tags::BeginsDeclaration(m_declarationBuffer.get()) ? Declaration::Collecting
                                                                           : Declaration::No;
}

// The first declaration the Standard understands names the encoding of every
// reference after it; later ones change nothing.
void ByteRules::EndDeclaration() {
    Encoding declared;
    if (converter_detail::DeclaredEncoding(m_declarationBuffer.get(), m_declarationLength,
                                           declared)) {
        m_encoding = declared;
        m_encodingSettled = true;
    }
}

// A '>' ends the tag: a declaration takes effect, the first rule that
// matches the tag's start acts, and a block tag keeps words apart.
void ByteRules::EndTag() {
    if (m_declaration == Declaration::Collecting)
        EndDeclaration();
    m_declaration = Declaration::No;
    if (m_options.byteRulesOnly) {
        // The reference mode: plain loops over the tables.
        unsigned char start[tags::kPrefix];
        for (size_t i = 0; i < m_tagLength; ++i)
            start[i] = static_cast<unsigned char>(m_tagStart >> (8 * i));
        FinishTag(tags::reference::FirstMatchingRule(start, m_tagLength),
                  tags::reference::IsBlockTag(m_tagRaw, m_tagRawLength));
        return;
    }
    const bool block = m_blockTag == BlockTag::Undecided
                           ? tags::IsBlockTag(m_tagRaw, m_tagRawLength)
                           : m_blockTag == BlockTag::Yes;
    FinishTag(tags::DecideRule(m_tagStart, m_tagLength, true), block);
}

// The byte-rules mode: every byte of a chunk through Step.
void ByteRules::FeedByteByByte(const char* p, const char* end) {
    while (p < end && !m_failed)
        Step(static_cast<unsigned char>(*p++));
}
