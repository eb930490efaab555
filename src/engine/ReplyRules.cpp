#include "engine/ReplyRules.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"

#include <algorithm>
#include <cctype>

namespace zr4 {

std::string EchoOf(std::string_view line) {
    return std::string(line) + "\r\n";
}

std::string CutReply(std::string_view answer) {
    const auto crlf = answer.find("\r\n");
    // Without a CR LF everything but the first character is kept, which then holds none.
    const std::string_view kept = crlf == std::string_view::npos
                                      ? answer.substr(std::min<std::size_t>(1, answer.size()))
                                      : answer.substr(crlf + 2);
    // The end of the reply is its last CR LF and the two closing characters. A text too short
    // to hold them has no reply lines.
    if (kept.find("\r\n") == std::string_view::npos || kept.size() < 4)
        return {};
    return std::string(kept.substr(0, kept.size() - 4));
}

std::string FirstReplyLine(std::string_view answer) {
    const auto crlf = answer.find("\r\n");
    if (crlf == std::string_view::npos)
        return {};
    const std::string_view rest = answer.substr(crlf + 2);
    return std::string(rest.substr(0, rest.find("\r\n")));
}

namespace {

// The lines of a text: each ends at CR LF, CR or LF; the text after the last break is a line too.
template <class F> bool AnyLine(std::string_view text, F&& holds) {
    for (;;) {
        const auto end = text.find_first_of("\r\n");
        if (holds(text.substr(0, end)))
            return true;
        if (end == std::string_view::npos)
            return false;
        const std::size_t breakLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        text.remove_prefix(end + breakLength);
    }
}

// How many of the first reply lines to `line` are a text the board holds: the three text lines
// of a message for "ZR4 OSD1?" to "ZR4 OSD3?" (the word in any case, as the grammar reads it),
// none for any other line.
std::size_t HeldTextLines(std::string_view line) {
    constexpr std::string_view kQuery = "ZR4 OSD";
    if (line.size() != kQuery.size() + 2 || line.back() != '?' || line[kQuery.size()] < '1' ||
        line[kQuery.size()] > '3')
        return 0;
    for (std::size_t k = 0; k < kQuery.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(line[k])) != kQuery[k])
            return 0;
    return 3;
}

// The echo that starts an answer: a line the program wrote, which begins "ZR4 ".
bool IsEcho(std::string_view line) {
    return line.substr(0, 4) == "ZR4 ";
}

// Unpaired text, piece by piece up to each DC1: loose lines are judged each by the rule, until a
// line that is an echo (the program's own line, never judged); the rest of the piece is that
// line's answer, judged as its reply.
bool UnpairedTextHoldsRefusal(std::string_view text) {
    while (!text.empty()) {
        const auto dc1 = text.find(kDC1);
        std::string_view piece = text.substr(0, dc1 == std::string_view::npos ? dc1 : dc1 + 1);
        text.remove_prefix(piece.size());
        for (;;) {
            const auto end = piece.find_first_of("\r\n");
            const std::string_view line = piece.substr(0, end);
            const std::size_t breakLength =
                end == std::string_view::npos ? 0 : (piece.compare(end, 2, "\r\n") == 0 ? 2 : 1);
            if (IsEcho(line)) {
                if (end != std::string_view::npos && ReplyHoldsError(line, piece.substr(end + breakLength)))
                    return true;
                break;
            }
            if (HoldsErrorWord(line))
                return true;
            if (end == std::string_view::npos)
                break;
            piece.remove_prefix(end + breakLength);
        }
    }
    return false;
}

} // namespace

bool HoldsErrorWord(std::string_view text) {
    return text.find("error") != std::string_view::npos || text.find("ERROR") != std::string_view::npos;
}

bool ReplyHoldsError(std::string_view reply) {
    return HoldsErrorWord(reply);
}

bool ReplyHoldsError(std::string_view line, std::string_view reply) {
    std::size_t data = HeldTextLines(line);
    return AnyLine(reply, [&data](std::string_view replyLine) {
        if (data > 0) {
            --data;
            return false;
        }
        return HoldsErrorWord(replyLine);
    });
}

bool IsUnexpected(std::string_view reply) {
    if (ProgramState().FeedbackHigh)
        return !reply.empty();
    return ReplyHoldsError(reply);
}

void JudgeUnpairedText(std::string_view text, std::string_view lead) {
    const bool unexpected = ProgramState().FeedbackHigh ? !text.empty() : UnpairedTextHoldsRefusal(text);
    if (unexpected)
        throw ZrError(ErrUnexpected, std::string(lead) + std::string(text));
}

std::size_t UnendedAnswerStart(std::string_view text) {
    constexpr std::string_view kEchoStart = "ZR4 ";
    const auto dc1 = text.rfind(kDC1);
    for (std::size_t at = dc1 == std::string_view::npos ? 0 : dc1 + 1; at < text.size();) {
        const std::string_view rest = text.substr(at, kEchoStart.size());
        if (rest == kEchoStart.substr(0, rest.size()))
            return at;
        const auto end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return std::string_view::npos;
}

std::string WithinTimeOut(long ms) {
    if (ms % 1000 != 0)
        return "within " + std::to_string(ms) + " milliseconds";
    const long seconds = ms / 1000;
    return "within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string LateRefusalText(std::string_view line, std::string_view reply) {
    return "The board refused \"" + std::string(line) + "\" after its time-out: " + std::string(reply);
}

void RaiseUnexpectedResponse(std::string_view reply) {
    throw ZrError(ErrUnexpected, "Unexpected Response:  " + std::string(reply));
}

} // namespace zr4
