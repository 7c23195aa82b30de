#pragma once

#include <QString>

#include <string>
#include <string_view>

// File names as the system keeps them, bytes, carried in Qt's text without loss: bytes that
// are UTF-8 (the local 8-bit encoding) read as their characters, and any other byte b as the
// lone code unit U+DC00 + b, which EncodeFileName turns back into b. A name given on the
// command line thus opens the same file in the window as in the batch.

// Returns the text that stands for the file name's bytes.
QString DecodeFileName(std::string_view bytes);

// Returns the bytes of the file name that the text stands for.
std::string EncodeFileName(const QString& strName);

// Returns the file name's bytes as text for the user to read, a byte that is not UTF-8 shown
// as the replacement character.
QString DisplayFileName(std::string_view bytes);
