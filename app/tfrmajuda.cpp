/*
 * Shows the operator's guide from the resources and a button that opens the support wiki outside
 * the program. The wiki address is read once at construction, kept only if it is http or https,
 * and shown as the button's tool tip. The wiki button and web links in the guide both go through
 * abreExterno, which can be replaced after construction because the handlers read it only when
 * clicked.
 */
#include "app/tfrmajuda.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "data/inifile.h"

TfrmAjuda::TfrmAjuda(const qx::IniFile& ini, QWidget* parent)
    : QDialog(parent), m_endereco(enderecoWiki(ini)) {
    setObjectName(QStringLiteral("TfrmAjuda"));
    setWindowTitle(QStringLiteral("Ajuda"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    m_guia = new QTextBrowser(this);
    m_guia->setObjectName(QStringLiteral("txtGuia"));
    // Links inside the guide move within it; any other address goes to the browser.
    m_guia->setOpenExternalLinks(false);
    m_guia->setSource(QUrl(QStringLiteral("qrc:/ajuda/guia.html")));
    // Only http and https links are passed to abreExterno; links of other schemes get no handling
    // here.
    connect(m_guia, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) abreExterno(url);
    });
    layout->addWidget(m_guia);
    auto* botoes = new QDialogButtonBox(this);
    m_wiki = botoes->addButton(QStringLiteral("&Wiki de Suporte"), QDialogButtonBox::ActionRole);
    m_wiki->setObjectName(QStringLiteral("btnWiki"));
    m_wiki->setToolTip(m_endereco.toString());
    // A refused setting gives an empty, invalid address, which leaves the button disabled.
    m_wiki->setEnabled(m_endereco.isValid());
    QPushButton* fechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    layout->addWidget(botoes);
    abreExterno = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(m_wiki, &QPushButton::clicked, this, [this] { abreExterno(m_endereco); });
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QUrl TfrmAjuda::enderecoWiki(const qx::IniFile& ini) {
    const QString texto = ini.readString(QStringLiteral("Ajuda"), QStringLiteral("WikiSuporte")).trimmed();
    QUrl url = QUrl::fromUserInput(texto.isEmpty() ? QLatin1String(kWikiPadrao) : texto);
    // Only web addresses: the setting must not start local programs or open files.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return {};
    return url;
}
