// scale-sim: a simulated scale indicator for development and tests.
//
// On a serial line (a pseudo-terminal it creates, printing its path, or a
// device given by path) it streams Toledo 9091 frames, or answers each ENQ
// byte as a Saturno, Jundiaí, Toledo or Digitron indicator. Over TCP it
// pushes weights to the program's weight service. Weights follow a script:
//   steady W S        W kg for S seconds
//   ramp A B S        from A to B over S seconds
//   noise W AMP S     W plus or minus up to AMP for S seconds
//   garbage N         N random bytes sent once on the line (or socket)
//   truck W S         a truck driving on: 0 to W over S/2 seconds, W plus or
//                     minus 40 for S/2 seconds, then W steady for an hour
// While the weight ramps or wanders the indicator reports motion (the 9091
// motion bit, the Saturno "O"); a steady weight is reported stable.
// items separated by ";" or newlines; "@file" reads the script from a file.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Passo {
    std::string tipo;
    double a = 0, b = 0, c = 0;
};

struct Opcoes {
    bool pty = false;
    std::string dispositivo;
    std::string protocolo = "toledo9091";
    std::string tcp;
    std::string script = "steady 12340 3600";
    int periodoMs = 100;
    long baud = 0;         // bytes per second = baud / 10; 0: unthrottled
    double duracao = 0;    // seconds; 0: for ever
    bool bitAlto = false;  // Saturno digits with the high bit set
    bool flood = false;    // 9091: write frames back to back at the line rate
};

std::vector<Passo> leScript(std::string texto) {
    if (!texto.empty() && texto[0] == '@') {
        std::ifstream in(texto.substr(1));
        std::stringstream ss;
        ss << in.rdbuf();
        texto = ss.str();
    }
    std::vector<Passo> out;
    std::string item;
    std::stringstream ss(texto);
    while (std::getline(ss, item, '\n')) {
        std::stringstream partes(item);
        std::string p;
        while (std::getline(partes, p, ';')) {
            std::stringstream campos(p);
            Passo s;
            if (!(campos >> s.tipo)) continue;
            campos >> s.a >> s.b >> s.c;
            if (s.tipo == "truck") {
                const double w = s.a, metade = s.b / 2;
                out.push_back({"ramp", 0, w, metade});
                out.push_back({"noise", w, 40, metade});
                out.push_back({"steady", w, 3600, 0});
                continue;
            }
            out.push_back(s);
        }
    }
    if (out.empty()) out.push_back({"steady", 0, 3600, 0});
    return out;
}

class Gerador {
public:
    explicit Gerador(std::vector<Passo> passos) : m_passos(std::move(passos)) {}

    // The weight at this moment, and garbage to send when a garbage step is passed.
    long peso(std::string* lixo) {
        const auto agora = std::chrono::steady_clock::now();
        double t = std::chrono::duration<double>(agora - m_inicioPasso).count();
        for (int guarda = 0; guarda < 1000; ++guarda) {
            const Passo& p = m_passos[m_i];
            if (p.tipo == "garbage") {
                for (int k = 0; k < int(p.a); ++k) lixo->push_back(char(m_rng() & 0xFF));
                avanca(agora);
                t = 0;
                continue;
            }
            const double dur = p.tipo == "steady" ? p.b : p.c;
            if (t >= dur && m_passos.size() > 1) {
                avanca(agora);
                t = 0;
                continue;
            }
            m_movendo = p.tipo == "noise" || (p.tipo == "ramp" && p.a != p.b && t < dur);
            if (p.tipo == "ramp")
                return std::lround(p.a + (p.b - p.a) * std::min(1.0, t / std::max(dur, 1e-9)));
            if (p.tipo == "noise") {
                std::uniform_real_distribution<double> d(-p.b, p.b);
                return std::lround(p.a + d(m_rng));
            }
            return std::lround(p.a);
        }
        return 0;
    }

    // The last weight returned was still moving.
    bool movendo() const { return m_movendo; }

private:
    void avanca(std::chrono::steady_clock::time_point agora) {
        m_i = (m_i + 1) % m_passos.size();
        m_inicioPasso = agora;
    }
    std::vector<Passo> m_passos;
    size_t m_i = 0;
    std::chrono::steady_clock::time_point m_inicioPasso = std::chrono::steady_clock::now();
    std::mt19937 m_rng{12345};
    bool m_movendo = false;
};

std::string fmt(const char* f, long v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Status word B: bit 1 negative, bit 3 in motion (bits 0, 4, 5 and 6 as the indicator sends them).
std::string quadro9091(long w, bool movendo) {
    const long a = std::labs(w) % 1000000;
    const char b = char(0x71 | (w < 0 ? 0x02 : 0) | (movendo ? 0x08 : 0));
    return std::string("\x02") + '0' + b + ' ' + fmt("%06ld", a) + "000000" + "\r";
}

std::string resposta(const std::string& protocolo, long w, bool bitAlto, bool movendo) {
    if (protocolo == "saturno") {
        std::string campo = fmt("%07ld", std::labs(w) % 10000000);
        if (bitAlto)
            for (char& c : campo) c = char(0xB0 + (c - '0'));
        return std::string("\x02  ") + campo + (movendo ? "O\r\n" : "E\r\n");
    }
    if (protocolo == "jundiai") return "  " + fmt("%06ld", std::labs(w) % 1000000) + "kg B/\r\n";
    if (protocolo == "toledo") return "\x02 " + fmt("%06ld", std::labs(w) % 1000000) + " \x03";
    if (protocolo == "digitron") return "\x02" + fmt("%07ld", (std::labs(w) * 100) % 10000000) + "\r\n";
    return {};
}

bool escreveTudo(int fd, const std::string& dados, long bytesPorSegundo) {
    size_t feito = 0;
    while (feito < dados.size()) {
        size_t n = dados.size() - feito;
        if (bytesPorSegundo > 0) n = std::min<size_t>(n, std::max<long>(1, bytesPorSegundo / 100));
        const ssize_t w = ::write(fd, dados.data() + feito, n);
        if (w < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            return false;
        }
        feito += size_t(w);
        if (bytesPorSegundo > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(long(w) * 1000000 / bytesPorSegundo));
    }
    return true;
}

int conectaTcp(const std::string& alvo) {
    const auto pos = alvo.rfind(':');
    const std::string host = pos == std::string::npos ? "127.0.0.1" : alvo.substr(0, pos);
    const std::string porta = pos == std::string::npos ? alvo : alvo.substr(pos + 1);
    addrinfo dica{};
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), porta.c_str(), &dica, &res) != 0) return -1;
    int fd = -1;
    for (addrinfo* r = res; r; r = r->ai_next) {
        fd = ::socket(r->ai_family, r->ai_socktype, r->ai_protocol);
        if (fd >= 0 && ::connect(fd, r->ai_addr, r->ai_addrlen) == 0) break;
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    freeaddrinfo(res);
    return fd;
}

void uso() {
    std::fprintf(
        stderr,
        "uso: scale-sim (--pty | --device CAMINHO | --tcp HOST:PORTA) [--protocolo "
        "toledo9091|saturno|jundiai|toledo|digitron]\n"
        "                [--script TEXTO|@arquivo] [--periodo MS] [--baud N] [--duracao S] [--bit-alto] "
        "[--flood]\n");
}

}  // namespace

int main(int argc, char** argv) {
    Opcoes o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto proximo = [&]() -> std::string {
            if (i + 1 >= argc) {
                uso();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--pty")
            o.pty = true;
        else if (a == "--device")
            o.dispositivo = proximo();
        else if (a == "--protocolo")
            o.protocolo = proximo();
        else if (a == "--tcp")
            o.tcp = proximo();
        else if (a == "--script")
            o.script = proximo();
        else if (a == "--periodo")
            o.periodoMs = std::atoi(proximo().c_str());
        else if (a == "--baud")
            o.baud = std::atol(proximo().c_str());
        else if (a == "--duracao")
            o.duracao = std::atof(proximo().c_str());
        else if (a == "--bit-alto")
            o.bitAlto = true;
        else if (a == "--flood")
            o.flood = true;
        else {
            uso();
            return 2;
        }
    }
    if (!o.pty && o.dispositivo.empty() && o.tcp.empty()) {
        uso();
        return 2;
    }
    Gerador gerador(leScript(o.script));
    const long bps = o.baud > 0 ? o.baud / 10 : 0;
    const auto inicio = std::chrono::steady_clock::now();
    auto acabou = [&] {
        return o.duracao > 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() >= o.duracao;
    };

    if (!o.tcp.empty()) {
        int fd = -1;
        while (!acabou()) {
            if (fd < 0) fd = conectaTcp(o.tcp);
            std::string lixo;
            const long w = gerador.peso(&lixo);
            const std::string msg = lixo.empty() ? std::to_string(w) : lixo;
            if (fd >= 0 && ::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) < 0) {
                ::close(fd);
                fd = -1;
            }
            // Drain the echoes so the service never holds them for us.
            char buf[4096];
            while (fd >= 0 && ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(o.periodoMs));
        }
        if (fd >= 0) ::close(fd);
        return 0;
    }

    int fd = -1;
    int escravo = -1;
    if (o.pty) {
        if (openpty(&fd, &escravo, nullptr, nullptr, nullptr) != 0) {
            std::perror("openpty");
            return 1;
        }
        termios t{};
        tcgetattr(escravo, &t);
        cfmakeraw(&t);
        tcsetattr(escravo, TCSANOW, &t);
        std::printf("%s\n", ttyname(escravo));
        std::fflush(stdout);
    } else {
        fd = ::open(o.dispositivo.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) {
            std::perror(o.dispositivo.c_str());
            return 1;
        }
        termios t{};
        if (tcgetattr(fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
        // The line is open: whoever started us may talk to it from now on.
        std::printf("%s\n", o.dispositivo.c_str());
        std::fflush(stdout);
    }

    if (o.protocolo == "toledo9091") {
        while (!acabou()) {
            std::string lixo;
            const long w = gerador.peso(&lixo);
            if (!escreveTudo(fd, lixo + quadro9091(w, gerador.movendo()), bps)) break;
            if (!o.flood) std::this_thread::sleep_for(std::chrono::milliseconds(o.periodoMs));
        }
    } else {
        // Answer every ENQ with the current weight.
        while (!acabou()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // no peer on the pty yet
                continue;
            }
            for (ssize_t k = 0; k < n; ++k) {
                if (buf[k] != '\x05') continue;
                std::string lixo;
                const long w = gerador.peso(&lixo);
                if (!escreveTudo(fd, lixo + resposta(o.protocolo, w, o.bitAlto, gerador.movendo()), bps))
                    return 1;
            }
        }
    }
    if (escravo >= 0) ::close(escravo);
    ::close(fd);
    return 0;
}
