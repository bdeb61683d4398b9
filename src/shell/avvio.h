#pragma once
// The main menu: three columns leading to the authors, the newspapers and magazines, and the articles.

#include "workwindow.h"

#include <array>

class PictureButton;

class TfrmAvvio : public WorkWindow {
    Q_OBJECT
public:
    explicit TfrmAvvio(QWidget* parent = nullptr);

    // The maker's web site, opened by the banner.
    static const QString kSitoWeb;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void imgAutoriClick();
    void imgGiornaliClick();
    void imgTestiClick();
    void imgInfoClick();
    void imgGuidaClick();
    void imgCopyrightClick();
    void imgSitoClick();
    void imgEsciClick();
    PictureButton* addPictureButton(const char* name, const QString& picture, const QString& accessibleName,
                                    const QString& hint, const QRect& geometry, void (TfrmAvvio::*handler)());

    // The pictures as the arrow keys move over them, row by row; nullptr where there is none.
    std::array<std::array<PictureButton*, 3>, 3> m_arrowGrid{};
};
