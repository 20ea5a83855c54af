// The queue of a client's UDP messages, with a place kept for each that is missing.
#include "standins/server/receive_window.h"

#include <utility>

namespace server {
namespace {

// Numbers wrap at 256. The 64 before the one at the front count as past, as they do at the client, and all others as
// ahead, so that a burst of loss of up to 191 numbers is not taken for a repeat. The 64 after the newest number are
// new; beyond them a number cannot tell a jump from a message held up on the way, or a copy of one from before a jump,
// and one stamped no later than the newest message is late.
constexpr size_t firstPast = 256 - 64; // places from the front
constexpr size_t nearAhead = 64;       // places after the newest number's

// A gap is given up, and its number asked for, after this long, or when so many messages wait behind it that the next
// might be out of reach. The client sends what is asked for again under a new number, and that copy is as late as the
// rest of the line, so a gap given up early costs a datagram that may well open the next gap: on a line that reorders
// by more than the patience, requests then breed requests. Datagrams that overtake each other by less than this are
// not asked for at all. The client waits as long for the server's datagrams.
constexpr Time patience = 200ms;
constexpr size_t longestQueue = 64;

// After a silence this long the client's numbers may have gone on for laps. Its clock is this one's, so a message
// stamped in the latter half of the silence, or after it, is new whichever number it seems to repeat; one stamped
// before is a copy from before the silence, and the number tells.
constexpr Time longSilence = 1s;

// A client may start at any number, so nothing shows that its very first datagrams were lost. The numbers just before
// the first to arrive therefore count as missing. A client that never used them sends nothing when asked.
constexpr uint8_t lookBack = 8;

} // namespace

void ReceiveWindow::put(uint8_t sequence, const kn::kn_netmsg& message)
{
    const Time present = now();
    if (!next_) {
        next_ = static_cast<uint8_t>(sequence - lookBack);
        lastHeard_ = present;
    }
    const Time last = std::exchange(lastHeard_, present);
    const bool afterSilence = present - last > longSilence;
    if (afterSilence) {
        silenceStart_ = last;
        silenceMiddle_ = last + (present - last) / 2;
    }
    const uint16_t stamp = message.timestamp();
    const auto presentStamp = static_cast<uint16_t>(present.count());
    const bool fresh = isFirstSinceSilence(stamp, present);
    // The numbers that the first messages after a long silence skip have been missing since it began, far longer than
    // a gap is waited for, and are asked for at once.
    const Time missingSince = afterSilence || fresh ? silenceStart_ : present;
    const auto place = static_cast<uint8_t>(sequence - *next_);
    const bool farAhead = place >= queue_.size() + nearAhead;
    if (place >= queue_.size() && !fresh && (place >= firstPast || (farAhead && newest_.isLate(stamp, presentStamp))))
        return;
    if (fresh)
        newest_.restart(stamp, presentStamp);
    else
        newest_.take(stamp, presentStamp);
    if (place >= queue_.size())
        queue_.resize(place + 1, {.since = missingSince});
    if (!queue_[place].message)
        queue_[place].message = message;
    // A longer queue would reach round to the numbers before its front, and the next message, which follows its end,
    // would seem to repeat one of them. So its oldest places are given up now, as the client does with its window.
    while (queue_.size() >= firstPast) {
        ready_.push_back({(*next_)++, queue_.front().message});
        queue_.pop_front();
    }
}

// A stamp tells up to 64 s back, so after a silence of more than twice that any message counts.
bool ReceiveWindow::isFirstSinceSilence(uint16_t stamp, Time present)
{
    if (!silenceMiddle_ || kn::kn_timestamp_delta(stamp, static_cast<uint16_t>(present.count())) >=
                               std::chrono::duration<double>(present - *silenceMiddle_).count())
        return false;
    silenceMiddle_.reset();
    return true;
}

std::optional<ReceiveWindow::Slot> ReceiveWindow::take()
{
    if (!ready_.empty()) {
        const Slot slot = ready_.front();
        ready_.pop_front();
        return slot;
    }
    if (!next_ || queue_.empty())
        return std::nullopt;
    const Waiting& first = queue_.front();
    if (!first.message && now() - first.since < patience && queue_.size() <= longestQueue)
        return std::nullopt;
    const Slot slot{(*next_)++, first.message};
    queue_.pop_front();
    return slot;
}

} // namespace server
