#pragma once
// Java strings as real UTF-8. JNI's GetStringUTFChars gives "modified UTF-8": characters
// beyond the Basic Multilingual Plane come out as two three-byte surrogate halves (and
// NUL as two bytes), which names a file no other program can find. These read the UTF-16
// code units instead; an unpaired surrogate becomes U+FFFD.
#include <cstddef>
#include <string>

#ifndef SKYFRONT_NO_JNI
#include <jni.h>
#endif

namespace eng {

std::string utf8FromUtf16(const char16_t* units, std::size_t n);
#ifndef SKYFRONT_NO_JNI
// Empty for a null string.
std::string utf8FromJava(JNIEnv* env, jstring s);
#endif

} // namespace eng
