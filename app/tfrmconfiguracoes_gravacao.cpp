// The settings window's save (the file in its order, the e-mail text, the running program) and its index
// rebuild.
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include "app/inicializacao.h"
#include "app/tfrmconfiguracoes.h"
#include "data/caminhos.h"
#include "data/catalogotabelas.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "scale/dispositivosbalanca.h"
#include "ui_tfrmconfiguracoes.h"

using namespace qx;

// Reads the form once, saves the settings file, then the e-mail text, and closes with accept()
// after both steps, even when one of them showed an error.
void TfrmConfiguracoes::btnGravarClick() {
    const ValoresConfiguracao v = valores();
    if (m_s.setGerador)
        m_s.setGerador(geradorAoGravar(Gerador(m_ui->cboGerador->currentIndex()), m_s.dm.EmpresaCNPJ));
    aplicaGravacao(v);
    gravaTextoEmail();
    accept();
}

void TfrmConfiguracoes::aplicaGravacao(const ValoresConfiguracao& v) {
    TDM& dm = m_s.dm;
    IniFile& ini = dm.ini();
    bool ok = true;
    // The write comes before && ok so every key is still written after one fails; ok ends false if
    // any write failed.
    for (const Gravacao& g : gravacoes(v)) ok = ini.writeString(g.secao, g.chave, g.valor) && ok;
    // The file is saved only when every key was written; otherwise the failure has an empty
    // message and the box shows just its prefix.
    const Sucesso gravado = ok ? ini.save() : Sucesso(Falha(QString()));
    if (!gravado) {
        m_s.dialogs.erro(QStringLiteral("Erro ao gravar o arquivo de configuração: ") + gravado.erro());
        return;
    }
    // Every key just written comes into effect at once; the running layout key stays the one chosen.
    dm.leConfiguracao();
    // The re-read settings go to the scale and the device is reconfigured; a failure there is only
    // reported, and the saved file stands.
    if (m_s.balanca) {
        const ScaleSettings s = configuracaoBalanca(dm);
        m_s.balanca->setSettings(s);
        if (const Sucesso configurada = m_s.balanca->configuraDispositivo(s); !configurada)
            m_s.dialogs.informacao(configurada.erro());
    }
}

void TfrmConfiguracoes::gravaTextoEmail() {
    TDM& dm = m_s.dm;
    const QString texto = m_ui->memTextoEmail->toPlainText();
    if (texto == dm.BalTEma) return;
    DbfTable& t = dm.ibdDadosSis;
    t.close();
    Sucesso r = t.open();
    // Each step runs only while the previous one succeeded, so r carries the first failure's
    // message to the error box.
    if (r) r = t.first();
    // An empty table leaves first() at end of file, which is reported as the missing company
    // record.
    if (r && t.eof()) r = Falha::em(t.fileName(), QStringLiteral("a tabela não tem o registro da empresa"));
    if (r) r = t.edit();
    if (r) r = t.setText(QStringLiteral("BAL_T_EMA"), texto);
    if (r) r = t.post();
    if (r) r = t.commit();
    // The cached text changes only after the commit, so a text that was not saved is compared and
    // tried again at the next save.
    if (r)
        dm.BalTEma = texto;
    else
        m_s.dialogs.erro(QStringLiteral("Erro ao gravar o texto do e-mail: ") + r.erro());
    t.close();
}

// ---- Index rebuild ---------------------------------------------------------------------------

namespace {

// The label shown before a tag whose old file is removed.
QString rotuloDeletando(const QString& tag) {
    static const QHash<QString, QString> rotulos = {
        {QStringLiteral("peDatPes"), QStringLiteral("Deletando peDatPes")},
        {QStringLiteral("pePlaPes"), QStringLiteral("Deletando pePlaPes")},
        {QStringLiteral("veCodVei"), QStringLiteral("Deletando veCodVeic")},
        {QStringLiteral("vePlaVei"), QStringLiteral("Deletando VePlaVei")},
    };
    return rotulos.value(tag);
}

// Waits ms milliseconds in a nested event loop that a single-shot timer ends; user input is not
// processed meanwhile, and zero or less returns at once.
void espera(int ms) {
    if (ms <= 0) return;
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void TfrmConfiguracoes::mostraProgresso(const QString& texto, int valor, int maximo) {
    m_ui->lblProgresso->setText(texto);
    m_ui->pbProgresso->setRange(0, maximo);
    m_ui->pbProgresso->setValue(valor);
    m_ui->lblProgresso->show();
    m_ui->pbProgresso->show();
    // repaint() draws immediately, so the label and bar update while the rebuild keeps the event
    // loop from running.
    m_ui->lblProgresso->repaint();
    m_ui->pbProgresso->repaint();
    if (aoProgredir) aoProgredir(texto, valor, maximo);
}

void TfrmConfiguracoes::btnReindexarClick() {
    TDM& dm = m_s.dm;
    const QString dir = caminhos::diretorioLocal(dm.DiretorioDados);
    const int tagsVeic = int(tagsVeiculo().size());
    const QString ext = extensaoIndice(dm.Indice);
    int passoVeiculo = 0;
    int maximoPesagem = 0;
    setEnabled(false);
    mostraProgresso(QStringLiteral("Reindexando..."), 0, int(tagsPesagem().size()));
    const bool ok =
        dm.reconstroiIndices([&](const QString& tabela, const QString& tag, int passo, int total) {
            const bool existe = !caminhos::procuraArquivo(dir, tag + QLatin1Char('.') + ext).isEmpty();
            const QString deletando = existe ? rotuloDeletando(tag) : QString();
            const bool veiculo = tabela.startsWith(QLatin1String("VEICULO"), Qt::CaseInsensitive);
            if (!veiculo) {
                // The bar covers only the weighing tags: a total of 12 with 3 vehicle tags gives 0
                // to 9, and a removal is shown one step behind, at passo - 1.
                maximoPesagem = total - tagsVeic;
                if (!deletando.isEmpty()) mostraProgresso(deletando, passo - 1, maximoPesagem);
                mostraProgresso(QStringLiteral("Reindexando [%1]...").arg(tag), passo, maximoPesagem);
                return;
            }
            // The first vehicle tag restarts the bar at 0 of the vehicle count; with 3 tags the
            // steps then read 1, 2 and 3.
            if (passoVeiculo == 0)
                mostraProgresso(QStringLiteral("Reindexando Arquivo Veiculo..."), 0, tagsVeic);
            espera(pausaVeiculo);
            if (!deletando.isEmpty()) mostraProgresso(deletando, passoVeiculo, tagsVeic);
            mostraProgresso(QStringLiteral("Reindexando [%1]...").arg(tag), ++passoVeiculo, tagsVeic);
        });
    // The completion text is painted and passed to the observer, then both widgets are hidden; the
    // window is enabled again whatever the outcome.
    if (ok) mostraProgresso(QStringLiteral("Processo Concluído!"), tagsVeic, tagsVeic);
    m_ui->lblProgresso->hide();
    m_ui->pbProgresso->hide();
    setEnabled(true);
    // The rebuild closed the ticket table the program works on.
    dm.abrePesagemRecente();
}
