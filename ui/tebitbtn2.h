#pragma once
// The picture button of every window: a kind gives it, in one step, the picture, caption and hint of a
// command, so that "&Fechar" or "&Confirma" look and read the same everywhere.

#include <QPushButton>

class QShortcut;

class TeBitBtn2 : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(TKindPersonalizado KindPersonalizado READ kindPersonalizado WRITE setKindPersonalizado)
    Q_PROPERTY(int ModalResult READ modalResult WRITE setModalResult)
    Q_PROPERTY(int Spacing READ spacing WRITE setSpacing)

public:
    enum TKindPersonalizado {
        eCustom,
        eIncluir,
        eAlterar,
        eCancelar,
        eGravar,
        eExcluir,
        ePrimeiro,
        eAnterior,
        eProximo,
        eUltimo,
        ePesquisar,
        eAtualizar,
        eFechar,
        eVoltar,
        eConfirmar,
        eSair,
        eImprimir,
        eVisualiza,
        ePreview,
        eGrafico,
        ePrintSetup,
        eCalculadora,
        eCalcFita,
        eCD,
        eNovo,
    };
    Q_ENUM(TKindPersonalizado)

    explicit TeBitBtn2(QWidget* parent = nullptr);
    ~TeBitBtn2() override;

    TKindPersonalizado kindPersonalizado() const { return m_kind; }
    void setKindPersonalizado(TKindPersonalizado kind);

    // Caption and hint hide QAbstractButton::setText and QWidget::setToolTip on purpose: a window that
    // overrides either one after choosing a kind keeps the picture, and the kind becomes eCustom.
    void setText(const QString& text);
    void setToolTip(const QString& hint);

    // Result handed to the enclosing dialog's done() when clicked; 0 leaves the dialog open.
    int modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    // Pixels between picture and caption as the kind gives them; kept for the windows that read it,
    // Qt's own gap is used for drawing.
    int spacing() const { return m_spacing; }
    void setSpacing(int spacing) { m_spacing = spacing; }

    // True when Esc clicks this button (the kind eSair).
    bool isCancelButton() const { return m_escape != nullptr; }

    QSize sizeHint() const override;

protected:
    // Resource prefix of the pictures; the older variant names them without the trailing 2.
    virtual QString pictureName(TKindPersonalizado kind) const;

private:
    void onClicked();
    void setCancelButton(bool on);

    TKindPersonalizado m_kind = eCustom;
    int m_modalResult = 0;
    int m_spacing = 4;
    QShortcut* m_escape = nullptr;
};

// The older variant with the same kinds, kept for the timed message window.
class TeBitBtn : public TeBitBtn2 {
    Q_OBJECT

public:
    explicit TeBitBtn(QWidget* parent = nullptr) : TeBitBtn2(parent) {}

protected:
    QString pictureName(TKindPersonalizado kind) const override;
};

namespace qx {
// Registers the pictures of the shared windows (they live in the static library qx_ui).
void initUiResources();
}  // namespace qx
