#pragma once

#include <memory>

class DrawingLink;
class TAbout;
class TNSpec;
class Tbase;
class Tsetting;

// The program's long-lived objects: created in start-up order (the main
// window, the data module, the settings dialog, the About box) and destroyed
// last created first; the link to the drawing host is released after them.
// An error while the data module opens its files is shown, and start-up goes
// on.
class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    [[nodiscard]] TNSpec& window() const { return *NSpec; }
    [[nodiscard]] Tbase& parts() const { return *base; }
    [[nodiscard]] DrawingLink& link() const { return *mLink; }
    [[nodiscard]] Tsetting& settings() const { return *setting; }
    [[nodiscard]] TAbout& about() const { return *About; }

private:
    TNSpec* NSpec = nullptr;
    Tbase* base = nullptr;
    std::unique_ptr<DrawingLink> mLink;
    Tsetting* setting = nullptr;
    TAbout* About = nullptr;
};
