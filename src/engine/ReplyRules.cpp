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

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// A line that the board begins with the word "ERROR" (or "error") when it refuses: "ERROR",
// "ERROR 7", "error: gain clipped"; not "ERRORS: 0", "VIDEO ERROR" or "Error".
bool IsRefusalLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    for (const std::string_view word : {std::string_view("ERROR"), std::string_view("error")}) {
        if (line.substr(0, word.size()) != word)
            continue;
        if (line.size() == word.size())
            return true;
        const auto next = static_cast<unsigned char>(line[word.size()]);
        return !std::isalnum(next) && next != '_';
    }
    return false;
}

// Text outside an answer holds a refusal when one of its lines is one.
bool LinesHoldRefusal(std::string_view text) {
    while (!text.empty()) {
        const auto end = std::find_if(text.begin(), text.end(), IsLineBreak);
        const auto length = static_cast<std::size_t>(end - text.begin());
        if (IsRefusalLine(text.substr(0, length)))
            return true;
        text.remove_prefix(std::min(text.size(), length + 1));
    }
    return false;
}

// Unpaired text, piece by piece up to each DC1: a piece that ends with DC1 and starts with a line
// that is no refusal is a complete answer, its first line the echo, and only its reply is judged;
// anything else is judged line by line.
bool UnpairedTextHoldsRefusal(std::string_view text) {
    while (!text.empty()) {
        const auto dc1 = text.find(kDC1);
        const std::string_view piece = text.substr(0, dc1 == std::string_view::npos ? dc1 : dc1 + 1);
        text.remove_prefix(piece.size());
        const auto firstEnd = std::find_if(piece.begin(), piece.end(), IsLineBreak);
        const bool answer =
            dc1 != std::string_view::npos && firstEnd != piece.end() &&
            !IsRefusalLine(piece.substr(0, static_cast<std::size_t>(firstEnd - piece.begin())));
        if (answer ? ReplyHoldsError(CutReply(piece)) : LinesHoldRefusal(piece))
            return true;
    }
    return false;
}

} // namespace

bool ReplyHoldsError(std::string_view reply) {
    return reply.find_first_of("\r\n") == std::string_view::npos && IsRefusalLine(reply);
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
