// Lets the input choose the reads made on itself, and writes what was read back: the copy must equal the input.
#include "platform/bytes.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(size);
    platform::ByteReader in({data, size});
    platform::ByteWriter out(copy);
    while (in.ok()) {
        const uint8_t choice = in.u8();
        out.u8(choice);
        if (choice == 0)
            out.u16be(in.u16be());
        else if (choice == 1)
            out.u32le(in.u32le());
        else
            out.bytes(in.bytes(choice));
    }
    if (out.position() < in.position() || !std::equal(data, data + in.position(), copy.begin()))
        std::abort();
    return 0;
}
