/*
 * Converts the slot's name between text and a zero-padded fixed array.
 */
#include "server/client_slot.h"

#include <cstring>

namespace fbz
{

std::string_view ClientSlot::nameText() const
{
    return std::string_view(name.data(), strnlen(name.data(), name.size()));
}

void ClientSlot::setName(std::string_view text)
{
    name.fill(0);
    // Longer text is cut, keeping the last byte zero.
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size() - 1));
}

} // namespace fbz
