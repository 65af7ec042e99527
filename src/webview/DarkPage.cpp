/*
 * Builds the script that gives a page its dark reading theme, with the theme's background and text
 * colours put into it. After the page has loaded, the script first swaps the dark and light
 * colour-scheme conditions in the page's style sheets. Only when none are found does it test
 * whether the page sets colours, by giving the root a probe colour for the time of the check. A
 * page that sets no colours gets the theme's colours and a dark colour scheme. A page that does
 * set colours gets a white root background, unless its root or body already paints one.
 */
#include "DarkPage.h"

namespace qbx {

// The page's own colour settings are found by giving the root a colour no
// page uses, with no weight (:where), for the time of the check: an element
// whose text is in another colour than it, or than a link's default, has one
// set by the page. Form controls and marked text bring their own colours.
QString DarkPageScript(const QColor& background, const QColor& text) {
    // Some limits keep the check short. A page with more than 20000 elements is treated as one
    // that sets colours. The rule walk shares one budget of 200000 rules across all style sheets
    // and goes at most 512 levels into imported sheets and nested groups. Rules that cannot be
    // read raise an error that is caught and skipped.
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
  // A page's own dark variant is put in force by swapping dark and light in
  // every colour-scheme condition it has (its style sheets' media, imported
  // sheets, rules nested in groups): the engine always answers "light", and
  // the rest of each condition (not, and, widths) is still the engine's to
  // judge. A page cannot make this walk long: it looks at so many rules.
  var scheme = /prefers-color-scheme\s*:\s*(dark|light)/;
  var schemes = /prefers-color-scheme\s*:\s*(dark|light)/g;
  var budget = 200000;
  function swap(media) {
    if (!media || !scheme.test(media.mediaText)) return false;
    media.mediaText = media.mediaText.replace(schemes, function (all, which) {
      return 'prefers-color-scheme: ' + (which === 'dark' ? 'light' : 'dark');
    });
    return true;
  }
  function walk(rules, depth) {
    var found = false;
    for (var i = 0; i < rules.length && budget > 0; ++i, --budget) {
      var r = rules[i];
      if (swap(r.media)) found = true;
      try {
        if (r.styleSheet && depth < 512) found = walk(r.styleSheet.cssRules, depth + 1) || found;
        if (r.cssRules && depth < 512) found = walk(r.cssRules, depth + 1) || found;
      } catch (e) {}
    }
    return found;
  }
  function ownDarkVariant() {
    var found = false;
    for (var i = 0; i < document.styleSheets.length; ++i) {
      var sheet = document.styleSheets[i];
      if (swap(sheet.media)) found = true;
      try { found = walk(sheet.cssRules, 0) || found; } catch (e) {}
    }
    return found;
  }
  function decide() {
    if (!document.documentElement) return;
    // A page with a variant of its own is written for the paper a browser
    // gives it, as one that sets colours is.
    var coloured = ownDarkVariant();
    if (!coloured) {
      var check = style(':where(:root) { color: ' + probe + ' }');
      coloured = setsColours();
      check.remove();
    }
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
    // QColor::name gives "#rrggbb" for %1 and %2, and any other %1 or %2 in the script would take
    // the same values. The script is read as Latin-1, so it must keep to Latin-1 characters.
    return QString::fromLatin1(kScript).arg(background.name(), text.name());
}

}  // namespace qbx
