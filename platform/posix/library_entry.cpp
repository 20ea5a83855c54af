// A shared library's attach and detach, as the lifetime of a static object.
#include "platform/library_entry.h"

namespace {

struct Attachment {
    bool attached = platform::onLibraryAttach();

    ~Attachment()
    {
        if (attached)
            platform::onLibraryDetach();
    }
};
const Attachment attachment;

} // namespace
