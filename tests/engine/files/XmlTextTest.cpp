/*
 * Compares the depth that XmlNestingDepth counts in a raw text with the tree TinyXML builds from
 * it, and checks that ParseXmlText refuses texts nested beyond kMaxXmlNesting. The count has to
 * follow TinyXML's own reading, encoding included: if it came out lower than the built tree, a
 * text could pass the limit and still nest deeper.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/files/XmlText.h"
#include "tests/support/XmlTreeDepth.h"

namespace {

TEST(XmlText, NestingFollowsTinyXmlsReadingOfTheText)
{
    const std::string utf8 = "<?xml version=\"1.0\"?>";
    // Read as single bytes these are three siblings, depth 1. Read as UTF-8, each E0 forms one
    // character with "<" and "/", which leaves "a>" as text and three elements open.
    const std::string swallowed = "<a>\xE0</a><a>\xE0</a><a>\xE0</a>";
    const struct {
        const char* name;
        std::string text;
        int depth;
    } cases[] = {
        {"plain", "<a><b><c/></b><d></d></a>", 3},
        {"quoted /> and </", "<a x=\"/>\" y='</a>'><b></b></a>", 2},
        {"comment", "<a><!-- <b><c> --><d></d></a>", 2},
        {"cdata", "<a><![CDATA[<b><c>]]></a>", 1},
        {"unknown and declaration inside", "<a><!DOCTYPE <b><?xml version='<c>'?><d/></a>", 2},
        {"entity in text", "<a>&#60;b&gt;</a>", 1},
        {"end tags without a declaration", swallowed, 1},
        // After a declaration the text is UTF-8: a lead byte takes the two
        // bytes after it, so "</" never closes and each <a> goes deeper.
        {"UTF-8 lead bytes swallow end tags", utf8 + swallowed, 3},
        {"legacy encoding", "<?xml version=\"1.0\" encoding=\"GBK\"?>" + swallowed, 1},
        {"encoding given by an entity", "<?xml version=\"1.0\" encoding=\"UTF&#45;8\"?>" + swallowed, 3},
        {"byte-order mark", "\xEF\xBB\xBF" + swallowed, 3},
        {"a broken tag still makes an element", "<?xml version=\"1.0\"?><a b=\"1\"?>", 1},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlNestingDepth(c.text), c.depth);
        TiXmlDocument document;
        std::string refusal;
        // True means only that the text was not refused for its depth; a parse error is reported
        // by the document itself.
        ASSERT_TRUE(ParseXmlText(document, c.text, refusal));
        // The count is an upper bound, so the built tree may be shallower but not deeper.
        EXPECT_LE(TestSupport::BuiltXmlDepth(document), c.depth);
    }
}

TEST(XmlText, DeepTextsAreRefusedAndTheCountStopsEarly)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    // The count stops one level past the limit, at 257 for a limit of 256, however many of the
    // 100000 tags remain.
    EXPECT_EQ(XmlNestingDepth(deep), kMaxXmlNesting + 1);
    TiXmlDocument document;
    std::string refusal;
    EXPECT_FALSE(ParseXmlText(document, deep, refusal));
    EXPECT_EQ(refusal, "elements are nested more than 256 deep");
    // A refused text leaves the document without nodes.
    EXPECT_EQ(document.FirstChild(), nullptr);

    std::string fits;
    // Exactly the limit is still accepted; only the level after it is refused.
    for (int i = 0; i < kMaxXmlNesting; ++i) fits += "<a>";
    for (int i = 0; i < kMaxXmlNesting; ++i) fits += "</a>";
    ASSERT_TRUE(ParseXmlText(document, fits, refusal));
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    EXPECT_EQ(TestSupport::BuiltXmlDepth(document), kMaxXmlNesting);
}

TEST(XmlText, ATextEndingInALeadByteIsReadWithinItsBytes)
{
    // TinyXML steps over the terminating zero after a lead byte; the copy it
    // reads ends in zeros to step onto (the sanitizers watch the rest).
    for (const char* lead : {"\xC3", "\xE0", "\xF0"}) {
        // The three leads announce characters of two, three and four bytes, so one, two and three
        // bytes are lacking at the end. The declaration makes TinyXML read the text as UTF-8.
        const std::string text = std::string("<?xml version=\"1.0\"?><a>") + lead;
        TiXmlDocument document;
        std::string refusal;
        ASSERT_TRUE(ParseXmlText(document, text, refusal));
        EXPECT_TRUE(document.Error());
    }
}

} // namespace
