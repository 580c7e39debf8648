#pragma once

#include <string>

struct YR_RULES;

// The compiled YARA rules. By default the rule files compiled into the engine;
// the environment variable ZV_RULES may name a folder of *.yar files to use
// instead (every file in it is compiled). Throws Failure(Rules) when a rule
// file does not compile.
class RuleSet
{
public:
    RuleSet();
    ~RuleSet();
    RuleSet(const RuleSet&) = delete;
    RuleSet& operator=(const RuleSet&) = delete;

    YR_RULES* rules() const { return m_rules; }
    // php.yar with the helper rules alone, for plain PHP pages; the full set
    // when there is no php.yar.
    YR_RULES* phpRules() const { return m_phpRules ? m_phpRules : m_rules; }

private:
    YR_RULES* m_rules = nullptr;
    YR_RULES* m_phpRules = nullptr;
};
