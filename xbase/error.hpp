#pragma once
// Errors raised by the table engine. Every message names the file and, where
// it applies, the record or page.

#include <stdexcept>
#include <string>

namespace xbase {

enum class ErrorCode {
    Io,          // the operating system refused a read, write or open
    Corrupt,     // a length, offset or pointer read from a file is impossible
    DataWidth,   // a value does not fit its field
    AppendLock,  // the append lock could not be taken
    InvalidKey,  // a key expression gives a value of the wrong type or length
    Lock,        // a record, file or index lock could not be taken
    KeyLength,   // a key is longer than the index format allows
    Syntax,      // an expression does not parse
    Type,        // an expression mixes types
    NotFound,    // a file, field or tag does not exist
    Access,      // share-mode conflict or a write on a read-only table
    Argument,    // a caller passed something impossible
};

class Error : public std::runtime_error {
public:
    Error(ErrorCode code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    ErrorCode code() const noexcept { return m_code; }

private:
    ErrorCode m_code;
};

[[noreturn]] inline void fail(ErrorCode code, const std::string& message) { throw Error(code, message); }

}  // namespace xbase
