#pragma once
// Every list the repositories fill and the order being taken, back to their state at start, so
// that a test starts from nothing whatever the one before it loaded.

class StoreLists
{
public:
    // Empties every repository list (each emits `changed` once), points the shown products back
    // at a list of their own, and resets LocalCmd.
    static void resetAll();

private:
    StoreLists() = delete;
};
