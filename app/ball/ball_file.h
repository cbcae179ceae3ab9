#pragma once
// The serial scale saved in the file "ball": one object whose "ballSerial" names the port.

#include <QString>
#include <optional>

struct BallSalva
{
    // The text form of "ballSerial" as saved; the text "null" when it is missing or null.
    QString ballSerial;
    // Whether it names a port to connect to (present, not null, not empty).
    bool temPorta = false;
};

// None when no file is saved. Throws platform::FormatError when the file is not JSON and
// platform::TypeError when it holds no object.
std::optional<BallSalva> lerBallSalva();
