#include <iostream>

#include "platform/Engine.h"

int main() {
    Engine engine;
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
    std::cout << "corvella " << CORVELLA_VERSION << ": ran " << engine.GetClock().FrameCount() << " frames\n";
    return 0;
}
