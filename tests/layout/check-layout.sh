#!/bin/sh
# The layers' rule: nothing under core/ includes a widget header or a file of
# gui/ or cli/, and nothing under gui/ includes a file of cli/.
# Usage: check-layout.sh SRC_DIR QT_HEADERS_DIR
src=$1
qt=$2
[ -f "$src/core/storage/Database.h" ] || { echo "no core folder under '$src'"; exit 2; }
[ -f "$qt/QtWidgets/QWidget" ] || { echo "no Qt Widgets headers under '$qt'"; exit 2; }

found=0
report() {
    echo "$1"
    found=1
}

for file in $(find "$src/core" -name '*.h' -o -name '*.cpp'); do
    for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file"); do
        name=${header#*/}
        for module in QtWidgets QtCharts QtSvgWidgets QtOpenGLWidgets; do
            if [ "${header%%/*}" = "$module" ] || [ -f "$qt/$module/$name" ]; then
                report "${file#$src/}: includes the widget header <$header>"
            fi
        done
    done
    grep -Hn '#[[:space:]]*include[[:space:]]*"\(gui\|cli\)/\|#[[:space:]]*include[[:space:]]*"\.\./' "$file" |
        while read -r line; do echo "${line#$src/}: core reaches out of its folder"; done | grep . && found=1
done

for file in $(find "$src/gui" -name '*.h' -o -name '*.cpp'); do
    grep -Hn '#[[:space:]]*include[[:space:]]*"cli/\|#[[:space:]]*include[[:space:]]*"\.\./' "$file" |
        while read -r line; do echo "${line#$src/}: windows include the companion"; done | grep . && found=1
done

[ $found -eq 0 ] && echo "layers kept apart"
exit $found
