#include "platform/render/ViewKey.h"

namespace golfview::platform {

bool ViewKey::operator==(const ViewKey& other) const {
    if (_bytes != other._bytes || _things.size() != other._things.size()) return false;
    for (std::size_t i = 0; i < _things.size(); ++i) {
        const auto& a = _things[i];
        const auto& b = other._things[i];
        // The same control block: a thing made at the address of an expired one is another.
        if (a.expired() || a.owner_before(b) || b.owner_before(a)) return false;
    }
    return true;
}

}  // namespace golfview::platform
