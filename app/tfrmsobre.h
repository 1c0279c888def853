#pragma once
// The about window: the program's name, its version and the maker's contact lines.

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmSobre;
}

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* parent = nullptr);
    ~TfrmSobre() override;

    Ui::TfrmSobre& ui() { return *m_ui; }
    // The close button's handler calls it (the main window puts its status back).
    std::function<void()> aoFechar;

    void btnFecharClick();

    // "major.minor.release.build" from a version text with up to four numbers ("0.1" gives "0.1.0.0").
    static QString versaoQuatroPartes(const QString& versao);
    // The program's version as the about window shows it.
    static QString versaoPrograma();

private:
    std::unique_ptr<Ui::TfrmSobre> m_ui;
};
