/*
 * Builds a small property list with libplist, serialises it to binary and hands the result back as
 * a Blob, freeing what the library allocated along the way.
 */
#include "tools/sampledb/SummaryInfo.h"

#include <plist/plist.h>

#include <stdexcept>

namespace ostrel::sample {

Blob unsentPartsSummaryInfo(const std::vector<int>& parts)
{
    // Nodes belong to their parent once added: the array owns the numbers and the dictionary owns
    // the array, so freeing the root releases the whole tree.
    plist_t root = plist_new_dict();
    plist_t list = plist_new_array();
    // An empty list of parts still yields an "rp" key, with an empty array.
    for (int part : parts)
        plist_array_append_item(list, plist_new_uint(static_cast<uint64_t>(part)));
    plist_dict_set_item(root, "rp", list);
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &data, &length);
    // The serialised bytes are a separate allocation, so the tree can go before the check below
    // and does not leak when that throws.
    plist_free(root);
    if (!data)
        throw std::runtime_error("cannot write a property list");
    // The length must come from the library, as binary data may contain zero bytes. The copy is
    // made before the library's buffer is released.
    Blob bytes(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
    plist_to_bin_free(data);
    return bytes;
}

}  // namespace ostrel::sample
