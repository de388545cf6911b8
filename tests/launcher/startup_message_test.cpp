/*
 * Checks the text side of startup notification without a display. It covers parsing a message into
 * its type and keys, formatting that reads back unchanged, splitting text into zero-padded pieces,
 * reassembling pieces per sender, and making startup ids. The parse cases set out the accepted
 * syntax: a type before a colon, then blank-separated KEY=value pairs whose values may be quoted
 * or backslash-escaped. The assembler cases show that each sender's text begins with a first
 * piece, that senders may interleave, and that an overlong text is dropped. The last test makes
 * the kernel's randomness fail through the fault plan and still expects distinct ids.
 */
#include "launcher/StartupMessage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "platform/testing/fault.h"
#include "support/fault_guard.h"

namespace {

using launcher::FormatStartupMessage;
using launcher::ParseStartupMessage;
using launcher::Piece;
using launcher::PieceAssembler;
using launcher::SplitIntoPieces;
using launcher::StartupMessage;

using Keys = std::map<std::string, std::string>;

// One parse case; type and keys are compared only when valid is true.
struct ParseCase {
    const char* name;
    std::string text;
    bool valid;
    std::string type;
    Keys keys;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTypeAndKeys) {
    const ParseCase& c = GetParam();
    const auto message = ParseStartupMessage(c.text);
    // The input is streamed on a mismatch, so the failing case shows its text.
    ASSERT_EQ(message.has_value(), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(message->type, c.type);
        EXPECT_EQ(message->keys, c.keys);
    }
}

// Quotes only group characters and may open and close inside a value, which keeps what lies
// between them without the quotes. A backslash keeps the next character as it is. Rejected texts
// have no colon, an empty or blank-containing type, a key without '=' or without a name, an
// unclosed quote, or a trailing backslash.
INSTANTIATE_TEST_SUITE_P(
    Messages, ParseTest,
    testing::Values(
        ParseCase{"Plain", "remove: ID=abc", true, "remove", {{"ID", "abc"}}},
        ParseCase{"NoBlankAfterColon", "remove:ID=abc", true, "remove", {{"ID", "abc"}}},
        ParseCase{"SeveralKeys",
                  "new: ID=a NAME=Quorvel SCREEN=0",
                  true,
                  "new",
                  {{"ID", "a"}, {"NAME", "Quorvel"}, {"SCREEN", "0"}}},
        ParseCase{"QuotedBlanks",
                  "new: NAME=\"two words\" ID=x",
                  true,
                  "new",
                  {{"NAME", "two words"}, {"ID", "x"}}},
        ParseCase{"EscapedQuoteAndBackslash",
                  R"(new: NAME="a\"b\\c")",
                  true,
                  "new",
                  {{"NAME", "a\"b\\c"}}},
        ParseCase{"EscapedBlankOutsideQuotes", R"(new: NAME=a\ b)", true, "new", {{"NAME", "a b"}}},
        ParseCase{"QuotesInsideValue",
                  "new: NAME=pre\"mid dle\"post",
                  true,
                  "new",
                  {{"NAME", "premid dlepost"}}},
        ParseCase{
            "EmptyValue", "change: NAME= ID=\"\"", true, "change", {{"NAME", ""}, {"ID", ""}}},
        ParseCase{"ExtraBlanks", "remove:   ID=abc   ", true, "remove", {{"ID", "abc"}}},
        ParseCase{"NoKeys", "remove:", true, "remove", {}},
        ParseCase{"EqualsInValue", "new: ID=a=b", true, "new", {{"ID", "a=b"}}},
        ParseCase{"NoColon", "remove ID=abc", false, "", {}},
        ParseCase{"EmptyType", ": ID=abc", false, "", {}},
        ParseCase{"BlankInType", "re move: ID=abc", false, "", {}},
        ParseCase{"KeyWithoutValue", "remove: ID", false, "", {}},
        ParseCase{"EmptyKey", "remove: =abc", false, "", {}},
        ParseCase{"OpenQuote", "remove: ID=\"abc", false, "", {}},
        ParseCase{"BackslashAtEnd", "remove: ID=abc\\", false, "", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Formatting must quote or escape blanks, quotes and backslashes and keep empty values, so that
// parsing gives back the same type and the same key map.
TEST(FormatStartupMessageTest, IsReadBackUnchanged) {
    const StartupMessage messages[] = {
        {"remove", {{"ID", "Launchory-0123"}}},
        {"new", {{"ID", "x"}, {"NAME", "two words"}, {"BIN", "Quorvel.exe"}, {"SCREEN", "0"}}},
        {"new", {{"NAME", "quote\" back\\slash"}, {"DESCRIPTION", ""}}},
    };
    for (const StartupMessage& message : messages) {
        const auto read = ParseStartupMessage(FormatStartupMessage(message));
        ASSERT_TRUE(read.has_value()) << FormatStartupMessage(message);
        EXPECT_EQ(read->type, message.type);
        EXPECT_EQ(read->keys, message.keys);
    }
}

// Concatenates every byte of the pieces, padding included.
std::string Joined(const std::vector<Piece>& pieces) {
    std::string bytes;
    for (const Piece& piece : pieces) {
        bytes.append(piece.begin(), piece.end());
    }
    return bytes;
}

// With 20-byte pieces, 19 characters and their zero fit one piece and 20 or 21 need two. 45
// characters and the zero make 46 bytes, which need three.
TEST(SplitIntoPiecesTest, KeepsTheTerminatingZeroAndPadsWithZeros) {
    struct Case {
        std::size_t length;
        std::size_t pieces;
    };
    // A text that fills its last piece exactly needs one more for the zero.
    for (const Case c : {Case{0, 1}, Case{19, 1}, Case{20, 2}, Case{21, 2}, Case{45, 3}}) {
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) {
            text += static_cast<char>('a' + i % 26);
        }
        const auto pieces = SplitIntoPieces(text);
        ASSERT_EQ(pieces.size(), c.pieces) << c.length;
        const std::string bytes = Joined(pieces);
        // The text comes first, and every byte after it is zero: the terminating zero and the
        // padding.
        EXPECT_EQ(bytes.substr(0, text.size()), text);
        EXPECT_EQ(bytes.find_first_not_of('\0', text.size()), std::string::npos) << c.length;
    }
}

// Pieces alternate between senders 1 and 2 at each index. The first text has 38 characters and
// ends in its second piece; the second has 40 and ends in its third. The done list therefore holds
// them in that order, each whole.
TEST(PieceAssemblerTest, JoinsPiecesPerSender) {
    const std::string first = "remove: ID=first-sender-with-a-long-id";
    const std::string second = "new: ID=second NAME=\"interleaved sender\"";
    const auto firstPieces = SplitIntoPieces(first);
    const auto secondPieces = SplitIntoPieces(second);
    PieceAssembler assembler;
    std::vector<std::string> done;
    for (std::size_t i = 0; i < std::max(firstPieces.size(), secondPieces.size()); ++i) {
        for (const auto& [sender, pieces] : {std::pair{1u, &firstPieces}, {2u, &secondPieces}}) {
            if (i < pieces->size()) {
                if (auto text = assembler.Add(sender, i == 0, (*pieces)[i])) {
                    done.push_back(*text);
                }
            }
        }
    }
    EXPECT_EQ(done, (std::vector<std::string>{first, second}));
}

TEST(PieceAssemblerTest, IgnoresContinuationWithoutBeginAndRestartsOnBegin) {
    const auto stray = SplitIntoPieces("stray: ID=continuation");
    const auto message = SplitIntoPieces("remove: ID=the-real-message");
    PieceAssembler assembler;
    // stray has two pieces, and its last comes from sender 7 without any first piece before it, so
    // it starts nothing.
    EXPECT_FALSE(assembler.Add(7, false, stray.back()).has_value());
    // A new first piece drops the unfinished message of the same sender.
    EXPECT_FALSE(assembler.Add(7, true, stray.front()).has_value());
    std::optional<std::string> text;
    for (std::size_t i = 0; i < message.size(); ++i) {
        text = assembler.Add(7, i == 0, message[i]);
    }
    // The final text is built only from the real message's pieces; the stray first piece left
    // nothing in it.
    EXPECT_EQ(text, "remove: ID=the-real-message");
}

// A full first piece, then kMaxMessageSize / kPieceSize more, none holding a zero, so nothing
// completes. By then the text is past the limit and dropped, so even a zero-terminated piece
// completes nothing.
TEST(PieceAssemblerTest, DropsAnEndlessMessage) {
    Piece filled;
    filled.fill('x');
    PieceAssembler assembler;
    assembler.Add(3, true, filled);
    for (std::size_t i = 0; i < PieceAssembler::kMaxMessageSize / launcher::kPieceSize; ++i) {
        EXPECT_FALSE(assembler.Add(3, false, filled).has_value());
    }
    // Dropped: its end no longer completes anything.
    EXPECT_FALSE(assembler.Add(3, false, SplitIntoPieces("end").front()).has_value());
}

// Twenty ids all begin with the Launchory- prefix and hold no blank, quote or backslash, so none
// needs quoting in a message, and no id repeats.
TEST(MakeStartupIdTest, IsNewForEveryStartAndFitsAMessage) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string id = launcher::MakeStartupId();
        EXPECT_EQ(id.rfind("Launchory-", 0), 0u) << id;
        EXPECT_EQ(id.find_first_of(" \"\\"), std::string::npos) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

// Random fails with EIO, yet the two ids must still differ. Delivered shows that the fault was
// really hit, so the test cannot pass without the fallback being used.
TEST(MakeStartupIdTest, StillDiffersWithoutTheKernelsRandomness) {
    FaultGuard guard;
    platform::fault::FailCalls(platform::Call::Random, EIO);
    const std::string first = launcher::MakeStartupId();
    const std::string second = launcher::MakeStartupId();
    EXPECT_TRUE(platform::fault::Delivered());
    EXPECT_NE(first, second);
}

}  // namespace
