#pragma once
// Lets the model file reach the site-rule folder: model rules ("ModelRule"
// elements and kinds by name), the events around site and environment rules,
// and the succession table. Called once from registerEngine().

namespace ZylModel {

void registerSiteRuleFamilies();

} // namespace ZylModel
