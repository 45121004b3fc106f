/*
 * Builds model file parameters by plain string joining, a literal value in one form and a named
 * trait of a species or site in the others. Nothing is escaped, so arguments must not contain bare
 * markup characters such as & or <.
 */
#pragma once
// "<Parameter>" elements of model files written as text, for the tests that
// build rules and models from text.

#include <string>

namespace modeltext {

inline std::string parameter(const std::string &name, const std::string &value)
{
    return "<Parameter><ParameterName>" + name + "</ParameterName><ParameterValue>" + value +
           "</ParameterValue></Parameter>";
}

inline std::string speciesTraitParameter(const std::string &name, const std::string &species,
                                         const std::string &trait)
{
    return "<Parameter><ParameterName>" + name + "</ParameterName><SpeciesTraitParameterValue><SpeciesName>" +
           species + "</SpeciesName><TraitName>" + trait + "</TraitName></SpeciesTraitParameterValue></Parameter>";
}

// Differs from the species form only in its element names; the trait is looked up under a site
// name instead.
inline std::string siteTraitParameter(const std::string &name, const std::string &site, const std::string &trait)
{
    return "<Parameter><ParameterName>" + name + "</ParameterName><SiteTraitParameterValue><SiteName>" + site +
           "</SiteName><TraitName>" + trait + "</TraitName></SiteTraitParameterValue></Parameter>";
}

} // namespace modeltext
