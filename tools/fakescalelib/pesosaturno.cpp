// A simulating scale library with the twelve exports of the one the program
// loads for model "6". Behaviour comes from the environment, read at each call:
//   PESOSATURNO_PESOS    weights separated by ";" or newlines, handed out in turn (cycled)
//   PESOSATURNO_ARQUIVO  a file holding such weights (used when PESOSATURNO_PESOS is unset)
//   PESOSATURNO_ABRE     what AbreComN returns (default 1)
//   PESOSATURNO_FECHA    what FechaComN returns (default 1)
//   PESOSATURNO_LOG      a file to which each call appends its name, one a line
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

unsigned g_leituras[4] = {0, 0, 0, 0};

void registra(const char* nome) {
    const char* log = std::getenv("PESOSATURNO_LOG");
    if (!log || !*log) return;
    if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%s\n", nome);
        std::fclose(f);
    }
}

double valorEnv(const char* var, double padrao) {
    const char* v = std::getenv(var);
    if (!v || !*v) return padrao;
    return std::strtod(v, nullptr);
}

std::vector<double> pesos() {
    std::string texto;
    if (const char* v = std::getenv("PESOSATURNO_PESOS"); v && *v) {
        texto = v;
    } else if (const char* a = std::getenv("PESOSATURNO_ARQUIVO"); a && *a) {
        std::ifstream in(a);
        std::stringstream ss;
        ss << in.rdbuf();
        texto = ss.str();
    }
    std::vector<double> out;
    std::string item;
    for (char c : texto + ";") {
        if (c == ';' || c == '\n' || c == '\r') {
            if (!item.empty()) out.push_back(std::strtod(item.c_str(), nullptr));
            item.clear();
        } else {
            item += c;
        }
    }
    return out;
}

double lePeso(int porta, const char* nome) {
    registra(nome);
    const std::vector<double> p = pesos();
    if (p.empty()) return -9999.0;  // no valid reading
    return p[g_leituras[porta]++ % p.size()];
}

}  // namespace

#define QX_EXPORTA extern "C" __attribute__((visibility("default")))

QX_EXPORTA double AbreCom1() {
    registra("AbreCom1");
    return valorEnv("PESOSATURNO_ABRE", 1.0);
}
QX_EXPORTA double AbreCom2() {
    registra("AbreCom2");
    return valorEnv("PESOSATURNO_ABRE", 1.0);
}
QX_EXPORTA double AbreCom3() {
    registra("AbreCom3");
    return valorEnv("PESOSATURNO_ABRE", 1.0);
}
QX_EXPORTA double AbreCom4() {
    registra("AbreCom4");
    return valorEnv("PESOSATURNO_ABRE", 1.0);
}
QX_EXPORTA double FechaCom1() {
    registra("FechaCom1");
    return valorEnv("PESOSATURNO_FECHA", 1.0);
}
QX_EXPORTA double FechaCom2() {
    registra("FechaCom2");
    return valorEnv("PESOSATURNO_FECHA", 1.0);
}
QX_EXPORTA double FechaCom3() {
    registra("FechaCom3");
    return valorEnv("PESOSATURNO_FECHA", 1.0);
}
QX_EXPORTA double FechaCom4() {
    registra("FechaCom4");
    return valorEnv("PESOSATURNO_FECHA", 1.0);
}
QX_EXPORTA double LePeso1() { return lePeso(0, "LePeso1"); }
QX_EXPORTA double LePeso2() { return lePeso(1, "LePeso2"); }
QX_EXPORTA double LePeso3() { return lePeso(2, "LePeso3"); }
QX_EXPORTA double LePeso4() { return lePeso(3, "LePeso4"); }
