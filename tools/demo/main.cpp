// qxdemo: creates, once, a demo company for the weighing program: an ERP root with the company FIRMA1 and
// its ERP tables, the ERP's qxzunq.ini, a stand-in ERP program that writes down its calls, and a
// Balanca.ini pointing at all of it with a simulated scale (Toledo 9091 frames on the serial line
// [Linux] COM1, a pseudo-terminal that scripts/run.sh links there) and the access-control database on the
// embedded engine under the ERP root (SENHA/QXZUNQUC.FDB, which scripts/run.sh has qxaccess-setup create).
// Run again, it only adds the lot of the day when the company has none.
//
//   qxdemo DIRETORIO [--porta CAMINHO]
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dados.hpp"

namespace fs = std::filesystem;

namespace {

void escreve(const fs::path& arquivo, const std::string& texto) {
    std::ofstream out(arquivo, std::ios::binary);
    out << texto;
    if (!out) throw std::runtime_error("não foi possível gravar " + arquivo.string());
}

// Windows profile text: CRLF line ends, as the stations write it.
std::string crlf(const std::string& texto) {
    std::string out;
    for (char c : texto) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void criaArquivos(const fs::path& raiz, const fs::path& dados, const std::string& porta) {
    escreve(raiz / "qxzunq.ini", crlf("[GERAL]\nFILTRO_GRID=N\n"));
    const fs::path erp = raiz / "zunq-demo.sh";
    escreve(
        erp,
        "#!/bin/sh\n"
        "# Stand-in for the ZUNQ ERP of the demo company: writes each call down in zunq-chamadas.log.\n"
        "# Arguments: login, company number, option, caller token, extra 1, extra 2; the master\n"
        "# password arrives on the standard input and is read and dropped.\n"
        "IFS= read -r _senha || true\n"
        "printf '%s usuario=%s empresa=%s opcao=%s chamador=%s extra1=%s extra2=%s\\n' \"$(date '+%F %T')\" "
        "\"$1\" \"$2\" \"$3\" \"$4\" \"$5\" \"$6\" >> \"$(dirname \"$0\")/zunq-chamadas.log\"\n");
    ::chmod(erp.c_str(), 0755);
    escreve(raiz / "Balanca.ini", crlf("[Apollo]\n"
                                       "BDNome=" +
                                       dados.string() +
                                       "\n"
                                       "[Balanca]\n"
                                       "Modelo=7\n"
                                       "PesagemAut=A\n"
                                       "ControleSilo=S\n"
                                       "ControleLote=S\n"
                                       "FilaPesagem=S\n"
                                       "TipoImp=Laser\n"
                                       "[Comunicacao]\n"
                                       "Porta=COM1\n"
                                       "BaudRate=9600\n"
                                       "DataBits=8\n"
                                       "Parity=pNone\n"
                                       "StopBits=S1\n"
                                       "FlowControl=fcNone\n"
                                       // The access-control database on the embedded engine:
                                       // <raiz>/SENHA/QXZUNQUC.FDB, made by qxaccess-setup --demo.
                                       "[UserControl]\n"
                                       "IP=local\n"
                                       "diretorio=" +
                                       raiz.string() +
                                       "\n"
                                       "usuario=SYSDBA\n"
                                       "[Linux]\n"
                                       "COM1=" +
                                       porta +
                                       "\n"
                                       "[ERP]\n"
                                       "Programa=" +
                                       erp.string() + "\n"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "uso: qxdemo DIRETORIO [--porta CAMINHO]\n");
        return 2;
    }
    const fs::path raiz = fs::absolute(argv[1]).lexically_normal();
    std::string porta = (raiz / "balanca.tty").string();
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--porta") == 0 && i + 1 < argc) {
            porta = argv[++i];
        } else {
            std::fprintf(stderr, "qxdemo: argumento desconhecido: %s\n", argv[i]);
            return 2;
        }
    }
    const fs::path dados = raiz / "FIRMA1";
    const demo::Data hoje = demo::hoje();
    try {
        if (fs::exists(dados / "DADOSSIS.DBF")) {
            if (demo::garanteLoteDoDia(dados, hoje))
                std::printf("Lote do dia %s criado em %s\n", hoje.iso().c_str(), dados.c_str());
            return 0;
        }
        if (fs::exists(dados) && !fs::is_empty(dados)) {
            std::fprintf(stderr, "qxdemo: %s já existe e não é a empresa de demonstração\n", dados.c_str());
            return 1;
        }
        // Built beside and renamed at the end, so that an interrupted run leaves no half company.
        const fs::path temporario = raiz / "FIRMA1.criando";
        fs::remove_all(temporario);
        demo::criaEmpresa(temporario, hoje);
        fs::remove_all(dados);
        fs::rename(temporario, dados);
        criaArquivos(raiz, dados, porta);
        std::printf("Empresa de demonstração criada em %s\n", dados.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qxdemo: %s\n", e.what());
        return 1;
    }
    return 0;
}
