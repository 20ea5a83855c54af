// The list in which a manager keeps the records it has made, newest first. They link through `next` and `previous`.
#pragma once

namespace zpk {

template <typename Record>
struct RecordList {
    Record* first;

    void pushFront(Record& record)
    {
        record.previous = nullptr;
        record.next = first;
        if (first != nullptr)
            first->previous = &record;
        first = &record;
    }

    void remove(Record& record)
    {
        (record.previous != nullptr ? record.previous->next : first) = record.next;
        if (record.next != nullptr)
            record.next->previous = record.previous;
    }
};

} // namespace zpk
