#include "platform/crypto/Secret.h"

#include <cstring>

namespace golfview::platform {

void SecureWipe(void* data, std::size_t size) {
    if (data != nullptr && size > 0) explicit_bzero(data, size);
}

SecretString& SecretString::operator=(const SecretString& other) {
    if (this != &other) {
        Wipe();
        _text = other._text;
    }
    return *this;
}

void SecretString::Wipe() {
    // The whole capacity: short-string and earlier longer contents live there too.
    SecureWipe(_text.data(), _text.capacity());
    _text.clear();
}

}  // namespace golfview::platform
