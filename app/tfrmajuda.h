#pragma once
// TfrmAjuda, the help window: the operator's guide shipped with the program and the maker's support wiki,
// whose address is a station setting opened in the system's browser.

#include <QDialog>
#include <QUrl>
#include <functional>

class QTextBrowser;
class QPushButton;

namespace qx {
class IniFile;
}

class TfrmAjuda : public QDialog {
    Q_OBJECT
public:
    // ini: Balanca.ini, read for [Ajuda] WikiSuporte.
    explicit TfrmAjuda(const qx::IniFile& ini, QWidget* parent = nullptr);

    static QUrl enderecoWiki(const qx::IniFile& ini);
    static inline const char* const kWikiPadrao = "https://suporte.qx.com.br/wiki/balanca";

    QTextBrowser* guia() const { return m_guia; }
    QPushButton* botaoWiki() const { return m_wiki; }
    // Opens an address outside the program (by default the system's browser; tests record it).
    std::function<bool(const QUrl&)> abreExterno;

private:
    QTextBrowser* m_guia;
    QPushButton* m_wiki;
    QUrl m_endereco;
};
