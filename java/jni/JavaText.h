#pragma once

#include <jni.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Texts between Java and the C API. JNI's own UTF functions speak modified UTF-8 (a character
// beyond the BMP as two three-byte surrogates, U+0000 as two bytes), which the C API's JSON
// reader refuses and the file system takes as other names; these convert to and from real
// UTF-8 through Java's UTF-16.

// UTF-8 of UTF-16 units; a lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const jchar* units, std::size_t count);
// UTF-16 units of UTF-8 bytes; each maximal ill-formed part becomes one U+FFFD.
std::vector<jchar> Utf16FromUtf8(std::string_view text);

// The UTF-8 of a Java string; empty for null. The UTF-16 copy read is wiped (a key passes here).
std::string ToUtf8(JNIEnv* env, jstring text);
// A Java string of UTF-8 bytes, or null with a Java exception pending.
jstring ToJavaString(JNIEnv* env, std::string_view text);
