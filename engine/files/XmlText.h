// Handing XML texts from data files to TinyXML safely.
//
// TinyXML parses nested elements by recursion, so a text of a few hundred
// kilobytes of nested tags overflows the stack; and after a multi-byte
// UTF-8 lead byte it steps over the text's terminating zero. ParseXmlText
// therefore measures the nesting first (following TinyXML's own reading of
// tags, quoted values, comments, CDATA, entities and UTF-8 sequences, so the
// measure is never below the depth TinyXML reaches) and refuses a text
// nested deeper than kMaxXmlNesting; it parses a copy of the text followed by
// several zero bytes.
#pragma once
#include <string>

class TiXmlDocument;

// Far deeper than any layout or data file of the game.
constexpr int kMaxXmlNesting = 256;

// The deepest element nesting TinyXML reaches on the text (at least that
// deep, never less). Counting stops once it passes `stopAbove`.
int XmlNestingDepth(const std::string& text, int stopAbove = kMaxXmlNesting);

// False, with the reason in refusal, for a text nested too deeply (the
// document is then untouched). Otherwise parses the text and returns true;
// TinyXML's own errors are in the document as usual.
bool ParseXmlText(TiXmlDocument& document, const std::string& text, std::string& refusal);
