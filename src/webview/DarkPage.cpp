#include "DarkPage.h"

namespace qbx {

// The page's own colour settings are found by giving the root a colour no
// page uses, with no weight (:where), for the time of the check: an element
// whose text is in another colour than it, or than a link's default, has one
// set by the page. Form controls and marked text bring their own colours.
QString DarkPageScript(const QColor& background, const QColor& text) {
    static const char* const kScript = R"JS(
(function () {
  var probe = 'rgb(1, 2, 3)';
  var links = ['rgb(0, 0, 238)', 'rgb(85, 26, 139)', 'rgb(255, 0, 0)'];
  var own = {INPUT: 1, BUTTON: 1, SELECT: 1, OPTION: 1, OPTGROUP: 1, TEXTAREA: 1, MARK: 1, METER: 1, PROGRESS: 1};
  var limit = 20000;
  function setsColours() {
    var all = document.getElementsByTagName('*');
    if (all.length > limit) return true;
    for (var i = 0; i < all.length; ++i) {
      var e = all[i];
      if (own[e.tagName] || (e.parentElement && own[e.parentElement.tagName])) continue;
      if (paints(e)) return true;
      var s = getComputedStyle(e);
      if (s.color !== probe && !(e.closest('a') && links.indexOf(s.color) >= 0)) return true;
    }
    return false;
  }
  function style(css) {
    var e = document.createElement('style');
    e.textContent = css;
    (document.head || document.documentElement).appendChild(e);
    return e;
  }
  function paints(e) {
    if (!e) return false;
    var s = getComputedStyle(e);
    return s.backgroundImage !== 'none' || (s.backgroundColor !== 'rgba(0, 0, 0, 0)' && s.backgroundColor !== 'transparent');
  }
  // A page's own dark variant (its rules for a dark colour scheme, or a
  // style sheet only for one) is put in force as the page wrote it: the
  // engine itself always asks pages for their light one.
  var dark = /prefers-color-scheme\s*:\s*dark/;
  function darkRules(rules, out) {
    for (var i = 0; i < rules.length; ++i) {
      var r = rules[i];
      if (r.media && r.cssRules && dark.test(r.media.mediaText))
        for (var k = 0; k < r.cssRules.length; ++k) out.push(r.cssRules[k].cssText);
    }
  }
  function ownDarkVariant() {
    var rules = [], found = false;
    var scheme = document.querySelector('meta[name="color-scheme"]');
    if (scheme && /\bdark\b/.test(scheme.content)) found = true;
    for (var i = 0; i < document.styleSheets.length; ++i) {
      var sheet = document.styleSheets[i];
      if (sheet.media && dark.test(sheet.media.mediaText)) {
        sheet.media.mediaText = 'all';
        found = true;
        continue;
      }
      try { darkRules(sheet.cssRules, rules); } catch (e) {}
    }
    if (rules.length) {
      style(rules.join('\n'));
      found = true;
    }
    if (found) style(':root { color-scheme: dark }');
    return found;
  }
  function decide() {
    if (!document.documentElement) return;
    if (ownDarkVariant()) return;
    var check = style(':where(:root) { color: ' + probe + ' }');
    var coloured = setsColours();
    check.remove();
    if (!coloured)
      style(':root { color-scheme: dark; background-color: %1; color: %2 }' +
            ' a:link { color: #8ab4f8 } a:visited { color: #c58af9 }');
    else if (!paints(document.documentElement) && !paints(document.body))
      style(':where(:root) { background-color: #fff }');  // a body's own background fills the page
  }
  if (document.readyState === 'complete') decide();
  else window.addEventListener('load', decide);
})();
)JS";
    return QString::fromLatin1(kScript).arg(background.name(), text.name());
}

}  // namespace qbx
