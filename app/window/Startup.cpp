/*
 * Builds the program's objects in order, each given the ones made before it. A failure in
 * DataModuleCreate is reported by runReportingErrors, and construction continues with the
 * bindings.
 */
#include "Startup.h"

#include "Application.h"
#include "DrawingLink.h"
#include "PluralForms.h"
#include "U_about.h"
#include "d_zak_pod.h"
#include "u_nspec.h"
#include "u_setting.h"

Program::Program() {
    plurals::installPluralForms();
    NSpec = new TNSpec;
    base = new Tbase;
    mLink = std::make_unique<DrawingLink>(*base);
    runReportingErrors([this] { base->DataModuleCreate(); });
    NSpec->bindDataModule(*base, *mLink);
    setting = new Tsetting(NSpec);
    About = new TAbout(NSpec);
    NSpec->bindDialogs(*setting, *About);
}

Program::~Program() {
    delete About;
    delete setting;
    delete base;
    delete NSpec;
    mLink->ReleaseLink();
}
