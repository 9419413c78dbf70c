#include "Records.h"

#include <cstdio>

namespace acis {

RecordType recordTypeOf(std::string_view name) {
    // The last part of a name is the base class ("tedge-edge" is an edge); for
    // surfaces and curves the first part says which kind.
    const std::size_t dash = name.rfind('-');
    const std::string_view base = dash == std::string_view::npos ? name : name.substr(dash + 1);
    const std::string_view kind = name.substr(0, name.find('-'));
    if (base == "surface") {
        if (kind == "plane") {
            return RecordType::PlaneSurface;
        }
        if (kind == "cone") {
            return RecordType::ConeSurface;
        }
        if (kind == "sphere") {
            return RecordType::SphereSurface;
        }
        if (kind == "torus") {
            return RecordType::TorusSurface;
        }
        if (kind == "spline") {
            return RecordType::SplineSurface;
        }
        return RecordType::Other;
    }
    if (base == "curve") {
        if (kind == "straight") {
            return RecordType::StraightCurve;
        }
        if (kind == "ellipse") {
            return RecordType::EllipseCurve;
        }
        if (kind == "intcurve") {
            return RecordType::IntCurve;
        }
        return RecordType::Other;
    }
    if (base == "body") {
        return RecordType::Body;
    }
    if (base == "lump") {
        return RecordType::Lump;
    }
    if (base == "shell") {
        return RecordType::Shell;
    }
    if (base == "subshell") {
        return RecordType::Subshell;
    }
    if (base == "wire") {
        return RecordType::Wire;
    }
    if (base == "face") {
        return RecordType::Face;
    }
    if (base == "loop") {
        return RecordType::Loop;
    }
    if (base == "coedge") {
        return RecordType::Coedge;
    }
    if (base == "edge") {
        return RecordType::Edge;
    }
    if (base == "vertex") {
        return RecordType::Vertex;
    }
    if (base == "point") {
        return RecordType::Point;
    }
    if (base == "transform") {
        return RecordType::Transform;
    }
    return RecordType::Other;
}

std::string_view recordTypeName(RecordType type) {
    switch (type) {
        case RecordType::Body:
            return "body";
        case RecordType::Lump:
            return "lump";
        case RecordType::Shell:
            return "shell";
        case RecordType::Subshell:
            return "subshell";
        case RecordType::Wire:
            return "wire";
        case RecordType::Face:
            return "face";
        case RecordType::Loop:
            return "loop";
        case RecordType::Coedge:
            return "coedge";
        case RecordType::Edge:
            return "edge";
        case RecordType::Vertex:
            return "vertex";
        case RecordType::Point:
            return "point";
        case RecordType::Transform:
            return "transform";
        case RecordType::PlaneSurface:
            return "plane-surface";
        case RecordType::ConeSurface:
            return "cone-surface";
        case RecordType::SphereSurface:
            return "sphere-surface";
        case RecordType::TorusSurface:
            return "torus-surface";
        case RecordType::SplineSurface:
            return "spline-surface";
        case RecordType::StraightCurve:
            return "straight-curve";
        case RecordType::EllipseCurve:
            return "ellipse-curve";
        case RecordType::IntCurve:
            return "intcurve-curve";
        case RecordType::OtherSurface:
            return "surface";
        case RecordType::OtherCurve:
            return "curve";
        case RecordType::Other:
            break;
    }
    return "record";
}

std::string describe(const Token& t) {
    switch (t.kind) {
        case Token::Kind::Pointer:
            return "$" + std::to_string(static_cast<long long>(t.number));
        case Token::Kind::Number: {
            char text[32];
            std::snprintf(text, sizeof text, "%.17g", t.number);
            return text;
        }
        case Token::Kind::Word:
            return "\"" + std::string(t.text.substr(0, 40)) + "\"";
        case Token::Kind::Text:
            return "a string";
        case Token::Kind::Bool:
            return t.flag ? "true" : "false";
        case Token::Kind::SubStart:
            return "the start of a subtype";
        case Token::Kind::SubEnd:
            return "the end of a subtype";
    }
    return "a value";
}

}  // namespace acis
