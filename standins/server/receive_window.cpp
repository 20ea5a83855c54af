// The queue of a client's UDP messages, with a place kept for each that is missing.
#include "standins/server/receive_window.h"

namespace server {
namespace {

// Numbers wrap at 256, so half of them count as ahead and half as past.
constexpr uint8_t reach = 128;

// A gap is given up, and its number asked for, after this long, or when so many messages wait behind it that the next
// might be out of reach. The client sends what is asked for again under a new number, and that copy is as late as the
// rest of the line, so a gap given up early costs a datagram that may well open the next gap: on a line that reorders
// by more than the patience, requests then breed requests. Datagrams that overtake each other by less than this are
// not asked for at all. The client waits as long for the server's datagrams.
constexpr Time patience = 200ms;
constexpr size_t longestQueue = reach / 2;

// A client may start at any number, so nothing shows that its very first datagrams were lost. The numbers just before
// the first to arrive therefore count as missing. A client that never used them sends nothing when asked.
constexpr uint8_t lookBack = 8;

} // namespace

void ReceiveWindow::put(uint8_t sequence, const kn::kn_netmsg& message)
{
    if (!next_)
        next_ = static_cast<uint8_t>(sequence - lookBack);
    const auto place = static_cast<uint8_t>(sequence - *next_);
    if (place >= reach)
        return;
    if (place >= queue_.size())
        queue_.resize(place + 1, {.since = now()});
    if (!queue_[place].message)
        queue_[place].message = message;
}

std::optional<ReceiveWindow::Slot> ReceiveWindow::take()
{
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
