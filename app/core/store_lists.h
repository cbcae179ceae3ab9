#pragma once
// Every list the repositories fill, back to its state at start, so that a test starts from nothing
// whatever the one before it loaded. (The order being taken starts afresh with an
// OrderState::Scope.)

class StoreLists
{
public:
    // Empties every repository list (each emits `changed` once), points the shown products back
    // at a list of their own.
    static void resetAll();

private:
    StoreLists() = delete;
};
