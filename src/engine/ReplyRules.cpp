#include "engine/ReplyRules.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"

#include <algorithm>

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

bool ReplyHoldsError(std::string_view text) {
    return text.find("error") != std::string_view::npos || text.find("ERROR") != std::string_view::npos;
}

bool IsUnexpected(std::string_view text) {
    if (ProgramState().FeedbackHigh)
        return !text.empty();
    return ReplyHoldsError(text);
}

void JudgeUnpairedText(std::string_view text, std::string_view lead) {
    if (IsUnexpected(text))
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
