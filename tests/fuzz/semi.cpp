// Runs the fuzz target on each file named on the command line, as libFuzzer
// replays the inputs it is given, for a build without libFuzzer: so the
// recorded sessions' inputs hold the program to the target's model in every
// build, and a model that has gone stale fails there.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti);

int main(int argc, char** argv) {
    // A run on no file would hold the program to nothing, and pass.
    if (argc < 2) {
        std::cerr << argv[0] << ": no input to replay\n";
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        std::vector<std::uint8_t> dati{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (!file) {
            std::cerr << argv[i] << ": cannot be read\n";
            return 1;
        }
        // The target takes an input's last byte for the way its reads and
        // writes go. A session's own last byte, often a line feed, makes a
        // write fail; a zero byte added after it lets the whole session
        // through a byte a read, every write whole.
        LLVMFuzzerTestOneInput(dati.data(), dati.size());
        dati.push_back(0);
        LLVMFuzzerTestOneInput(dati.data(), dati.size());
        std::cout << argv[i] << ": as the model says\n";
    }
    return 0;
}
