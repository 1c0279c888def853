// Helper process of the settings window's rebuild test: another station holding a table open. Opens the
// table shared, prints "aberta" and keeps it open until its standard input closes.
// Usage: app_segura_tabela <table file>
#include <cstdio>
#include <iostream>
#include <string>

#include "xbase/table.hpp"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    try {
        auto t = xbase::Table::open(argv[1], xbase::OpenOptions{});
        std::cout << "aberta" << std::endl;
        std::string linha;
        while (std::getline(std::cin, linha)) {
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
